#include "shader/shader.h"

#include <cctype>
#include <iostream>

#include <glm/gtc/type_ptr.hpp>

#include "logger/logger.h"
#include "platform/paths.h"
#include "shaderpreprocessor/shaderpreprocessor.h"

std::string shaderDirectory;

namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads an unsigned decimal number at `pos` after skipping blanks; false when there is none.
bool readNumber(const std::string& line, size_t& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    size_t start = pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
    return pos > start;
}

// The message part of one info-log line in the usual driver form
// "<source>(<line>) : <message>" (blanks allowed before each number and the parenthesis).
// Any other line is returned whole: cutting a fixed four characters from another form
// (such as "0:3(15): error: ...") would leave a fragment and lose the line number.
std::string infoLogEntry(const std::string& line) {
    size_t pos = 0;
    if (!readNumber(line, pos)) return line;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos >= line.size() || line[pos] != '(') return line;
    ++pos;
    if (!readNumber(line, pos)) return line;
    if (line.compare(pos, 4, ") : ") != 0) return line;
    return line.substr(pos + 4);
}

}  // namespace

std::vector<std::string> infoLogEntries(const std::string& infoLog) {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start < infoLog.size()) {
        size_t end = infoLog.find('\n', start);
        if (end == std::string::npos) end = infoLog.size();
        entries.push_back(infoLogEntry(infoLog.substr(start, end - start)));
        start = end + 1;
    }
    return entries;
}

bool setShaderSource(GLuint shader, const std::string& path, const std::vector<std::string>& defines) {
    std::vector<std::string> lines;
    if (!loadShaderSource(lines, path, defines)) return false;
    std::vector<char> text = joinLines(lines);
    const GLchar* source = text.data();
    glShaderSource(shader, 1, &source, nullptr);
    return true;
}

bool check(GLuint shader, const std::string& label) {
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return true;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string infoLog(static_cast<size_t>(length > 0 ? length : 0), '\0');
    GLsizei written = 0;
    if (length > 0) glGetShaderInfoLog(shader, length, &written, infoLog.data());
    infoLog.resize(static_cast<size_t>(written));

    LOG(Error) << "Unable to compile " << label << ". OpenGL returned:";
    for (const std::string& entry : infoLogEntries(infoLog)) LOG(Error) << entry;
    return false;
}

Shader::Shader(std::string name) : name(std::move(name)) {}

Shader::~Shader() {
    for (GLuint shader : shaders) glDeleteShader(shader);
    // A Shader that was never loaded has no program and may outlive any GL context.
    if (programId != 0) glDeleteProgram(programId);
}

std::string Shader::stagePath(const std::string& suffix) const {
    return toBackslashes(joinPath(shaderDirectory, name + suffix));
}

std::vector<std::string> Shader::startLoad() {
    // The replaced program is deleted only after its successor exists, so the new program
    // never reuses its name and users can tell a reload happened.
    GLuint replaced = programId;
    programId = glCreateProgram();
    if (replaced != 0) glDeleteProgram(replaced);

    std::vector<std::string> defineList(defines.begin(), defines.end());
    for (GLuint shader : shaders) glDeleteShader(shader);
    shaders.clear();
    reportedMissingBlocks.clear();
    return defineList;
}

void Shader::addStage(GLenum type, const std::string& suffix, const std::string& label,
                      const std::vector<std::string>& defineList) {
    GLuint shader = glCreateShader(type);
    // A stage whose file cannot be read is still compiled, without source, so the compile
    // and link checks report the failure and the program ends invalid.
    setShaderSource(shader, stagePath(suffix), defineList);
    glCompileShader(shader);
    check(shader, label);
    glAttachShader(programId, shader);
    shaders.push_back(shader);
}

void Shader::loadProgram() {
    std::vector<std::string> defineList = startLoad();
    addStage(GL_VERTEX_SHADER, ".vert.glsl", "vertex shader", defineList);

    // The geometry stage is optional: without a readable file it is simply left out.
    GLuint geometry = glCreateShader(GL_GEOMETRY_SHADER);
    if (setShaderSource(geometry, stagePath(".geo.glsl"), defineList)) {
        glCompileShader(geometry);
        check(geometry, "geometry shader");
        glAttachShader(programId, geometry);
        shaders.push_back(geometry);
    } else {
        glDeleteShader(geometry);
    }

    addStage(GL_FRAGMENT_SHADER, ".frag.glsl", "fragment shader", defineList);
    glLinkProgram(programId);
    isValid = checkLink("shader program");
}

void Shader::loadCompute() {
    std::vector<std::string> defineList = startLoad();
    addStage(GL_COMPUTE_SHADER, ".comp.glsl", "compute shader", defineList);
    glLinkProgram(programId);
    isValid = checkLink("shader program");
}

bool Shader::checkLink(const std::string& label) const {
    GLint status = 0;
    glGetProgramiv(programId, GL_LINK_STATUS, &status);
    if (status != 0) return true;

    GLint length = 0;
    glGetProgramiv(programId, GL_INFO_LOG_LENGTH, &length);
    std::string infoLog(static_cast<size_t>(length > 0 ? length : 0), '\0');
    GLsizei written = 0;
    if (length > 0) glGetProgramInfoLog(programId, length, &written, infoLog.data());
    infoLog.resize(static_cast<size_t>(written));

    // Link failures bypass the Logger: the driver's text is shown as it comes.
    std::cerr << "ERROR: Unable to link " << label << " (" << name << "). OpenGL returned:" << std::endl;
    std::cerr << infoLog << std::endl;
    std::cerr << std::endl;
    return false;
}

GLint Shader::uniformLocation(const std::string& uniformName) const {
    return isValid ? glGetUniformLocation(programId, uniformName.c_str()) : -1;
}

// GL would ignore a location of -1 too, but only when a program is current; returning
// early keeps an invalid Shader harmless whatever is bound.
void Shader::setUniform(const std::string& uniformName, const mat4& value) const {
    GLint location = uniformLocation(uniformName);
    if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void Shader::setUniform(const std::string& uniformName, const vec2& value) const {
    GLint location = uniformLocation(uniformName);
    if (location != -1) glUniform2f(location, value.x, value.y);
}

void Shader::setUniform(const std::string& uniformName, const vec3& value) const {
    GLint location = uniformLocation(uniformName);
    if (location != -1) glUniform3f(location, value.x, value.y, value.z);
}

void Shader::setUniform(const std::string& uniformName, int32_t value) const {
    GLint location = uniformLocation(uniformName);
    if (location != -1) glUniform1i(location, value);
}

void Shader::setUniform(const std::string& uniformName, float value) const {
    GLint location = uniformLocation(uniformName);
    if (location != -1) glUniform1f(location, value);
}

bool Shader::firstReportSinceLoad(const std::string& warning) const {
    return reportedMissingBlocks.insert(warning).second;
}

bool Shader::bindUniformBlock(const std::string& blockName, GLuint buffer, GLuint bindingPoint) const {
    GLuint index = isValid ? glGetUniformBlockIndex(programId, blockName.c_str()) : GL_INVALID_INDEX;
    if (index == GL_INVALID_INDEX) {
        // Block binders run every frame; one report per build is enough.
        const std::string warning = "Uniform Block not found with name " + blockName;
        if (firstReportSinceLoad(warning)) LOG(Warning) << warning;
        return false;
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, bindingPoint, buffer);
    glUniformBlockBinding(programId, index, bindingPoint);
    return true;
}

bool Shader::bindStorageBlock(const std::string& blockName, GLuint buffer, GLuint bindingPoint) const {
    GLuint index = isValid ? glGetProgramResourceIndex(programId, GL_SHADER_STORAGE_BLOCK, blockName.c_str())
                           : GL_INVALID_INDEX;
    if (index == GL_INVALID_INDEX) {
        // Block binders run every frame; one report per build is enough.
        const std::string warning = "Storage Block not found with name " + blockName;
        if (firstReportSinceLoad(warning)) LOG(Warning) << warning;
        return false;
    }
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, bindingPoint, buffer);
    glShaderStorageBlockBinding(programId, index, bindingPoint);
    return true;
}
