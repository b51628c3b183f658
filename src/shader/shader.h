#pragma once
// A GL program built from the shader files that share one name.
//
// The files lie in `shaderDirectory` and are named after the program plus a stage suffix:
// "<name>.vert.glsl", optionally "<name>.geo.glsl", and "<name>.frag.glsl" for a render
// program; "<name>.comp.glsl" for a compute program. A name may contain dots and forward
// slashes (a slash becomes a backslash, so "sub/x" lies in the subdirectory sub). Every
// file goes through the include preprocessor before it is compiled.
//
// Every operation here needs the GL context current on the calling thread, except
// constructing a Shader and destroying one that was never loaded.
//
// Failure never throws and never stops the system: missing files, preprocessor errors,
// compile errors and link errors are reported (preprocessor log records, the compile log
// records of check(), the link text of checkLink() on std::cerr) and leave `isValid` false.
// An invalid Shader stays usable: setUniform does nothing, the block binders log a warning.
//
// An authoring tool switches `keepLastGood` on: a load that fails then leaves the previous
// program running, and its reports are logged in compiler form ("<file>:<line>:<col>:
// error: ...", through the preprocessor's line map). Either way, each load keeps its
// problems in that form (lastErrors) and the files it read (lastFiles).

#include <glad/gl.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "math/mathtypes.h"
#include "shader/compilemessages.h"
#include "shaderpreprocessor/linemap.h"

// The logical directory (backslash-separated) in which every load looks for its files. Read
// at each load, so changing it redirects later loads and reloads.
extern std::string shaderDirectory;

// One stage of a build read and preprocessed ahead of its compile.
struct StageText {
    // What became of the stage's file.
    enum class State {
        // Preprocessed: `text` is compiled.
        Read,
        // It could not be preprocessed: under keepLastGood's rules the build has failed
        // (nothing is compiled); otherwise the stage is compiled without source.
        Unread,
        // An optional stage without a file that serves: not compiled, nothing to report
        // beyond its records.
        LeftOut,
    };
    GLenum type = 0;
    // "vertex shader", ...: named in reports.
    std::string label;
    State state = State::Read;
    // The preprocessed text, as glShaderSource is given it.
    std::string text;
    // The preprocessor's map of the text (or of the failed run), to put compiler messages
    // back at their files.
    LineMap map;
    // The preprocessor's records for this stage, held back by prepare; Shader::adopt
    // writes them in their place, before the stage's own reports, as a load does.
    std::vector<LogRecord> records;
};

// A build read from its files and preprocessed, with no GL call: what a worker with
// another context needs to compile and link it (see compileProgram), and what
// Shader::adopt needs to report on it. Plain data; it owns no GL object.
struct PreparedProgram {
    std::string name;
    // Every stage of the program in build order, left-out ones included.
    std::vector<StageText> stages;
    // The logical paths read or tried, as Shader::lastFiles gives them after a load.
    std::vector<std::string> files;
    // Preprocessor problems in compiler form. Not empty under keepLastGood's rules: the
    // build has failed already and is not compiled.
    std::vector<std::string> problems;
    // The rules the build follows, those of a load with keepLastGood (the default) or
    // without it (see Shader::loadProgram): which stages are compiled, whether a failed
    // build links and replaces the program, and the form of its reports.
    bool keepLastGood = true;
    // Whether the stage objects outlive the compile under keepLastGood's rules, as a load
    // keeps them in `shaders` (a build beside the frames leaves none).
    bool keepObjects = false;
};

// What compiling and linking a PreparedProgram gave, in whichever context it was done.
// Under keepLastGood's rules `program` is the linked program object (0 when nothing was
// linked) and the shader objects are detached and deleted by then, so the program is all
// there is to own. Otherwise (without those rules, or with `keepObjects`) `program` is there
// whether it linked or not, and `objects` holds its stage objects, still attached. Whoever holds the result owns `program` and
// `objects` until it hands them to Shader::adopt or deletes them.
struct CompiledProgram {
    GLuint program = 0;
    std::vector<GLuint> objects;
    // Per stage of the PreparedProgram: whether it compiled (true for a stage that was not
    // compiled at all: it has no compile report), and the driver's log.
    std::vector<bool> compiled;
    std::vector<std::string> compileLogs;
    bool linked = false;
    std::string linkLog;
};

// Compiles and links `prepared` in the context current on the calling thread, which may be
// another thread's context sharing objects with the one that adopts the result. Makes GL
// calls only (no log record, no file access), so a worker thread may run it. Under
// keepLastGood's rules nothing is compiled for a build with problems (the result has no
// program), a build with a failed stage is not linked, and no shader object is left
// behind (unless `keepObjects`); otherwise every stage not left out is compiled and the program always linked.
// Leaves no program current.
CompiledProgram compileProgram(const PreparedProgram& prepared);

// Whether two builds compile exactly the same stages (types and texts): one program's code
// then serves both (see copyLinkedProgram). Builds with problems are never the same.
bool sameCode(const PreparedProgram& a, const PreparedProgram& b);

// A second program with the code of `source` (a build that linked, in the context current
// on the calling thread or one sharing objects with it), made from its program binary
// instead of compiling the same text again; it reports what `source` reported. Makes GL
// calls only. Gives a result without a program when the driver offers no binary format
// or does not take the binary back; the caller then compiles the text itself.
CompiledProgram copyLinkedProgram(const CompiledProgram& source);

class Shader {
public:
    // Copies the name (it may be empty and be assigned before the first load). Loads nothing
    // and makes no GL call.
    explicit Shader(std::string name = {});
    // Deletes the shader objects in `shaders` and the program of the last load. Makes no GL
    // call when nothing was ever loaded.
    ~Shader();

    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Builds a render program from the vertex, optional geometry and fragment files. The
    // vertex and fragment stages are always compiled and attached, even from a missing file
    // (the link then fails); the geometry stage is left out when its file cannot be
    // preprocessed, so a program without one logs "Unable to open file: " for the geometry
    // path on every load. Always starts over: a new program object and its shader objects
    // replace `programId` and `shaders`, and the replaced ones are deleted once the new ones
    // exist (GL keeps a program alive while it is still current). `isValid` tells whether the
    // new program linked; a failed reload does not fall back to the previous program.
    // Binds nothing.
    //
    // With `keepLastGood`, the new program is built beside the current one instead. When it
    // links, it replaces `programId` and `shaders` (the old ones are deleted) and `isValid`
    // becomes true. When it does not, it is deleted, and `programId`, `shaders` and `isValid`
    // stay as they were, so the previous program keeps its uniforms and block bindings.
    // A stage file that cannot be preprocessed is then not compiled (the build fails with the
    // preprocessor's problems), and a geometry file that exists but cannot be preprocessed
    // fails the build rather than being left out.
    void loadProgram();
    // The same for a compute program built from the compute file.
    void loadCompute();

    // Sets a uniform of the program currently in use, which the caller must have made this
    // one (glUseProgram(programId)). The location is looked up by name on every call. Does
    // nothing, and logs nothing, when the Shader is invalid or the program has no active
    // uniform of that name. Matrices are passed column-major, untransposed.
    void setUniform(const std::string& uniformName, const mat4& value) const;
    void setUniform(const std::string& uniformName, const vec2& value) const;
    void setUniform(const std::string& uniformName, const vec3& value) const;
    // Also for sampler uniforms, whose value is a texture unit.
    void setUniform(const std::string& uniformName, int32_t value) const;
    void setUniform(const std::string& uniformName, float value) const;

    // Binds `buffer` to the indexed GL_UNIFORM_BUFFER binding point `bindingPoint` of the
    // context and assigns that point to the program's uniform block `blockName`. Returns
    // false and binds nothing when the Shader is invalid or the program has no such block;
    // the Warning "Uniform Block not found with name <name>" is logged for the first such
    // call per block name after each load, so a frame loop does not repeat it. The buffer
    // stays bound to that indexed point (every program whose block uses the point sees it)
    // and, as glBindBufferBase does, to the generic GL_UNIFORM_BUFFER target.
    bool bindUniformBlock(const std::string& blockName, GLuint buffer, GLuint bindingPoint) const;
    // The same for a shader storage block and the indexed GL_SHADER_STORAGE_BUFFER binding
    // point; the warning reads "Storage Block not found with name <name>", again once per
    // block name and load.
    bool bindStorageBlock(const std::string& blockName, GLuint buffer, GLuint bindingPoint) const;

    // Link check of `programId`: true when it linked. Otherwise writes to std::cerr
    // "ERROR: Unable to link <label> (<name>). OpenGL returned:", a line end, the program's
    // info log, and two line ends, and returns false.
    bool checkLink(const std::string& label) const;

    // A build in three steps, prepare, compileProgram and adopt, the middle one possibly on
    // another thread (an authoring tool's background rebuild). A load is the same three
    // steps in a row on the calling thread, under the rules of its keepLastGood.
    //
    // prepare reads and preprocesses the files of a render program (`compute` false:
    // vertex, optional geometry, fragment) or a compute program on the calling thread, under
    // keepLastGood's rules or (`keepLastGoodRules` false) those of a load without it. It
    // makes no GL call and writes no record: the preprocessor's records are held with their
    // stage. It changes nothing in the Shader.
    //
    // adopt settles a build compiled from it (see compileProgram) as a load does: the
    // errors, files and records of a load, in a load's order (stage by stage, the stage's
    // preprocessor records, then its read or compile failure; then the link failure). Under
    // keepLastGood's rules, when it linked, its program replaces `programId` (the old
    // program and shader objects are deleted; `shaders` then holds the build's objects,
    // none unless it kept them) and `isValid` becomes true; when it did not, its program and
    // objects are deleted and the Shader runs on as it was. Otherwise its program and objects replace `programId` and
    // `shaders` whatever came of them, and checkLink settles `isValid`. Needs the GL context
    // current; binds nothing.
    PreparedProgram prepare(bool compute, bool keepLastGoodRules = true) const;
    void adopt(const PreparedProgram& prepared, CompiledProgram compiled);

    // The program name, base of the file names and named in link errors.
    std::string name;
    // Entries for the preprocessor's "sys:defines" virtual file, in ascending order.
    std::set<std::string> defines;
    // The shader objects attached by the last load (vertex, geometry if any, fragment; or
    // the compute shader). Owned: deleted at the next load and at destruction.
    std::vector<GLuint> shaders;
    // The program object of the last load; 0 before the first. Owned.
    GLuint programId = 0;
    // True when the last load linked; with keepLastGood, when some load has linked.
    bool isValid = false;
    // Set by an authoring tool before loading; see loadProgram.
    bool keepLastGood = false;

    // The problems of the last load in compiler form: preprocessor problems, mapped compile
    // messages of every stage that failed, and (when every stage compiled) the link failure:
    // a line "Unable to link shader program (<name>):" and the driver's lines whole. Empty
    // after a load that linked, and before the first load.
    const std::vector<std::string>& lastErrors() const { return errors; }
    // The logical paths of every file the last load read or tried to read (stage files,
    // an absent geometry file and includes), each once, in the order reached.
    const std::vector<std::string>& lastFiles() const { return files; }
    // True when the last load linked (whatever `isValid` says under keepLastGood).
    bool lastLoadLinked() const { return linkedLast; }

private:
    // The "not found" warnings given since the last load, as the warning texts; a load
    // forgets them, since the new build may lack other blocks.
    mutable std::set<std::string> reportedMissingBlocks;
    // True the first time `warning` is asked about since the last load.
    bool firstReportSinceLoad(const std::string& warning) const;
    // loadProgram (`compute` false) or loadCompute.
    void load(bool compute);
    // Sets lastLoadLinked from whether the program linked and every stage was fine, and
    // adds to the errors what a failed build adds after its stages' problems: the link
    // failure's line and the driver's lines of `linkLog` (when every stage was fine), or
    // "Unable to build shader program (<name>)" when there is nothing else to say.
    void noteOutcome(bool programLinked, bool stagesOk, const std::string& linkLog);
    // Takes a linked build: `program` and `objects` replace programId and shaders (the old
    // ones are deleted) and isValid becomes true.
    void replaceProgram(GLuint program, std::vector<GLuint> objects);
    // The logical path of the stage file with `suffix`.
    std::string stagePath(const std::string& suffix) const;
    GLint uniformLocation(const std::string& uniformName) const;

    std::vector<std::string> errors;
    std::vector<std::string> files;
    bool linkedLast = false;
};

// Preprocesses the file at `path` and hands the text to `shader` with glShaderSource.
// Returns false, leaving the shader object without source, when preprocessing fails. With a
// `map`, the preprocessor's line map of the text (or of the failed run) goes there.
bool setShaderSource(GLuint shader, const std::string& path, const std::vector<std::string>& defines,
                     LineMap* map = nullptr);

// Compile check of `shader`: true when it compiled. Otherwise logs the Error
// "Unable to compile <label>. OpenGL returned:" and one Error per line of the compiler's
// info log (see infoLogEntries in shader/compilemessages.h), and returns false.
bool check(GLuint shader, const std::string& label);
