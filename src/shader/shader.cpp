#include "shader/shader.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <glm/gtc/type_ptr.hpp>

#include "logger/logger.h"
#include "platform/paths.h"
#include "shader/compilemessages.h"
#include "shaderpreprocessor/shaderpreprocessor.h"

std::string shaderDirectory;

namespace {

// The info log of a shader or program object, read through the matching pair of GL queries.
std::string infoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter, PFNGLGETSHADERINFOLOGPROC getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    GLsizei written = 0;
    if (length > 0) getLog(object, length, &written, log.data());
    log.resize(static_cast<size_t>(written));
    return log;
}

std::string shaderInfoLog(GLuint shader) { return infoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

std::string programInfoLog(GLuint program) { return infoLog(program, glGetProgramiv, glGetProgramInfoLog); }

bool compiled(GLuint shader) {
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0;
}

bool linked(GLuint program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Adds the files of `from` that `to` does not list yet, in order.
void appendNew(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& item : from) {
        if (std::find(to.begin(), to.end(), item) == to.end()) to.push_back(item);
    }
}

// One stage of a program as its files give it: the file's suffix after the program's name,
// and the stage's name in reports.
struct StageFile {
    GLenum type;
    const char* suffix;
    const char* label;
    // The stage may be missing: without its file it is left out (and, in a load without
    // keepLastGood, without a file that preprocesses).
    bool optional;
};

// The stages of a render program (vertex, optional geometry, fragment) or of a compute
// program, in the order they are built.
const std::vector<StageFile>& stageFiles(bool compute) {
    static const std::vector<StageFile> render = {{GL_VERTEX_SHADER, ".vert.glsl", "vertex shader", false},
                                                  {GL_GEOMETRY_SHADER, ".geo.glsl", "geometry shader", true},
                                                  {GL_FRAGMENT_SHADER, ".frag.glsl", "fragment shader", false}};
    static const std::vector<StageFile> computeOnly = {{GL_COMPUTE_SHADER, ".comp.glsl", "compute shader", false}};
    return compute ? computeOnly : render;
}

// The records of a failed build, each written in one place for the load here and the
// build done in halves (prepare, compileProgram, adopt).
std::string readFailure(const std::string& label, const std::string& name) {
    return "Unable to read " + label + " (" + name + "):";
}

std::string compileFailure(const std::string& label, const std::string& name) {
    return "Unable to compile " + label + " (" + name + "):";
}

std::string linkFailure(const std::string& name) { return "Unable to link shader program (" + name + "):"; }

std::string buildFailure(const std::string& name) { return "Unable to build shader program (" + name + ")"; }

// Logs a stage that did not compile, with the driver's messages in compiler form.
void logCompileFailure(const std::string& label, const std::string& name, const std::vector<std::string>& mapped) {
    LOG(Error) << compileFailure(label, name);
    for (const std::string& line : mapped) LOG(Error) << line;
}

// Logs a stage that did not compile with the driver's messages as it gave them (the form of
// check(), which a load without keepLastGood uses).
void logDriverCompileFailure(const std::string& label, const std::string& infoLog) {
    LOG(Error) << "Unable to compile " << label << ". OpenGL returned:";
    for (const std::string& entry : infoLogEntries(infoLog)) LOG(Error) << entry;
}

}  // namespace

bool setShaderSource(GLuint shader, const std::string& path, const std::vector<std::string>& defines, LineMap* map) {
    std::vector<std::string> lines;
    if (!loadShaderSource(lines, path, defines, map)) return false;
    std::vector<char> text = joinLines(lines);
    const GLchar* source = text.data();
    glShaderSource(shader, 1, &source, nullptr);
    return true;
}

bool check(GLuint shader, const std::string& label) {
    if (compiled(shader)) return true;
    logDriverCompileFailure(label, shaderInfoLog(shader));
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

void Shader::noteOutcome(bool programLinked, bool stagesOk, const std::string& linkLog) {
    // A stage left out for its errors may leave a program that links without it (GL
    // accepts a render program without a fragment stage), which is still a failed build.
    linkedLast = programLinked && stagesOk;
    if (!linkedLast && stagesOk) {
        // A stage that failed has been reported; the link's complaint about it adds nothing.
        errors.push_back(linkFailure(name));
        append(errors, mapInfoLog(linkLog, LineMap{}));
    }
    if (!linkedLast && errors.empty()) errors.push_back(buildFailure(name));
}

void Shader::replaceProgram(GLuint program, std::vector<GLuint> objects) {
    if (programId != 0) glDeleteProgram(programId);
    for (GLuint shader : shaders) glDeleteShader(shader);
    programId = program;
    shaders = std::move(objects);
    isValid = true;
}

void Shader::loadProgram() { load(false); }

void Shader::loadCompute() { load(true); }

void Shader::load(bool compute) {
    PreparedProgram prepared = prepare(compute, keepLastGood);
    // The stage objects stay in `shaders`, where callers may read them.
    prepared.keepObjects = true;
    adopt(prepared, compileProgram(prepared));
}

CompiledProgram compileProgram(const PreparedProgram& prepared) {
    CompiledProgram result;
    const bool lastGood = prepared.keepLastGood;
    if (lastGood && !prepared.problems.empty()) return result;
    result.program = glCreateProgram();
    bool allCompiled = true;
    for (const StageText& stage : prepared.stages) {
        if (stage.state == StageText::State::LeftOut) {
            result.compiled.push_back(true);
            result.compileLogs.emplace_back();
            continue;
        }
        GLuint shader = glCreateShader(stage.type);
        // A stage whose file cannot be read is compiled without source, so the compile and
        // link checks report the failure and the program ends invalid.
        if (stage.state == StageText::State::Read) {
            const GLchar* source = stage.text.c_str();
            glShaderSource(shader, 1, &source, nullptr);
        }
        glCompileShader(shader);
        const bool ok = compiled(shader);
        result.compiled.push_back(ok);
        result.compileLogs.push_back(ok ? std::string{} : shaderInfoLog(shader));
        allCompiled = allCompiled && ok;
        glAttachShader(result.program, shader);
        result.objects.push_back(shader);
    }
    // Under keepLastGood a stage that failed is reported by its compile log; linking would
    // only add noise. Without it the program is always linked, and its checkLink reports.
    if (allCompiled || !lastGood) {
        glLinkProgram(result.program);
        result.linked = linked(result.program);
        if (!result.linked) result.linkLog = programInfoLog(result.program);
    }
    // Without keepLastGood the Shader keeps the stage objects, attached, whatever came of
    // them; a load keeps them under it too, and adopt deletes what it does not take.
    if (!lastGood || prepared.keepObjects) return result;
    // The linked program keeps its code; the stage objects are no longer needed.
    for (GLuint shader : result.objects) {
        glDetachShader(result.program, shader);
        glDeleteShader(shader);
    }
    result.objects.clear();
    if (!result.linked) {
        glDeleteProgram(result.program);
        result.program = 0;
    }
    return result;
}

bool sameCode(const PreparedProgram& a, const PreparedProgram& b) {
    if (!a.problems.empty() || !b.problems.empty() || a.stages.size() != b.stages.size()) return false;
    if (a.keepLastGood != b.keepLastGood) return false;
    for (size_t i = 0; i < a.stages.size(); ++i) {
        const StageText& x = a.stages[i];
        const StageText& y = b.stages[i];
        if (x.type != y.type || x.state != y.state || x.text != y.text) return false;
    }
    return true;
}

CompiledProgram copyLinkedProgram(const CompiledProgram& source) {
    CompiledProgram copy;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    GLint length = 0;
    if (source.program != 0 && formats > 0) glGetProgramiv(source.program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return copy;
    std::vector<char> binary(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(source.program, length, &written, &format, binary.data());
    if (written <= 0) return copy;
    const GLuint program = glCreateProgram();
    glProgramBinary(program, format, binary.data(), written);
    // A driver may refuse its own binary (another build of it, say): the program then
    // stays unlinked and the text is compiled after all.
    if (!linked(program)) {
        glDeleteProgram(program);
        return copy;
    }
    copy = source;
    copy.program = program;
    return copy;
}

PreparedProgram Shader::prepare(bool compute, bool keepLastGoodRules) const {
    PreparedProgram prepared;
    prepared.name = name;
    prepared.keepLastGood = keepLastGoodRules;
    const std::vector<std::string> buildDefines(defines.begin(), defines.end());
    for (const StageFile& stage : stageFiles(compute)) {
        const std::string path = stagePath(stage.suffix);
        StageText entry;
        entry.type = stage.type;
        entry.label = stage.label;
        std::vector<std::string> lines;
        bool sourced = false;
        entry.records = heldRecords([&] { sourced = loadShaderSource(lines, path, buildDefines, &entry.map); });
        appendNew(prepared.files, entry.map.files);
        if (sourced) {
            const std::vector<char> text = joinLines(lines);
            entry.text = std::string(text.data());
        } else {
            // Without the stage's file there is simply no such stage; a file that is there
            // but does not preprocess is an author's mistake, which keepLastGood's rules
            // report (without them, an optional stage is left out either way).
            std::error_code ec;
            const bool absent = !std::filesystem::exists(nativePath(path), ec);
            if (stage.optional && (!keepLastGoodRules || absent)) {
                entry.state = StageText::State::LeftOut;
            } else {
                entry.state = StageText::State::Unread;
                append(prepared.problems, entry.map.problems);
            }
        }
        prepared.stages.push_back(std::move(entry));
    }
    return prepared;
}

void Shader::adopt(const PreparedProgram& prepared, CompiledProgram compiled) {
    errors.clear();
    files = prepared.files;
    // Each build reports its missing blocks anew.
    reportedMissingBlocks.clear();
    const bool lastGood = prepared.keepLastGood;

    bool stagesOk = true;
    for (size_t i = 0; i < prepared.stages.size(); ++i) {
        const StageText& stage = prepared.stages[i];
        for (const LogRecord& record : stage.records) writeRecord(record);
        if (stage.state == StageText::State::LeftOut) continue;
        if (stage.state == StageText::State::Unread) {
            stagesOk = false;
            append(errors, stage.map.problems);
            if (lastGood) {
                // The preprocessor's records name the files; these lines say it in the form
                // terminals and editors jump from. The stage was not compiled.
                LOG(Error) << readFailure(stage.label, name);
                for (const std::string& problem : stage.map.problems) LOG(Error) << problem;
                continue;
            }
        }
        if (i >= compiled.compiled.size() || compiled.compiled[i]) continue;
        stagesOk = false;
        const std::vector<std::string> mapped = mapInfoLog(compiled.compileLogs[i], stage.map);
        // Without source the driver's complaint says nothing the preprocessor did not.
        if (stage.state == StageText::State::Read) append(errors, mapped);
        if (lastGood) {
            logCompileFailure(stage.label, name, mapped);
        } else {
            logDriverCompileFailure(stage.label, compiled.compileLogs[i]);
        }
    }
    noteOutcome(compiled.linked && compiled.program != 0, stagesOk, compiled.linkLog);

    if (!lastGood) {
        // The new program replaces the old whatever came of it; the replaced one is deleted
        // only after its successor exists, so the new program never reuses its name and
        // users can tell a reload happened.
        const GLuint replaced = programId;
        const std::vector<GLuint> replacedShaders = std::move(shaders);
        programId = compiled.program;
        shaders = std::move(compiled.objects);
        if (replaced != 0) glDeleteProgram(replaced);
        for (GLuint shader : replacedShaders) glDeleteShader(shader);
        isValid = checkLink("shader program");
        return;
    }

    if (!linkedLast) {
        // Failed stages have logged their own reports; a link failure has only these.
        if (stagesOk) {
            for (const std::string& line : errors) LOG(Error) << line;
        }
        // The program that ran before keeps running as it was.
        if (compiled.program != 0) glDeleteProgram(compiled.program);
        for (GLuint shader : compiled.objects) glDeleteShader(shader);
        return;
    }
    replaceProgram(compiled.program, std::move(compiled.objects));
}

bool Shader::checkLink(const std::string& label) const {
    if (linked(programId)) return true;
    std::string infoLog = programInfoLog(programId);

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
