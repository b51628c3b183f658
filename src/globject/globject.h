#pragma once
// The base of the drawable GPU objects: a render program named after the object, a vertex
// array name, one buffer name and a model matrix, plus two overridable operations, one that
// (re)loads the object's programs and one that draws it through a camera.
//
// Owns `program` (and through it its GL program and shader objects). The base neither
// creates nor deletes `vertexArray` or `vertexBuffer`: the subclass that creates them
// deletes them. Construction and destruction are logged at the Debug level ("GlObject ctor",
// "GlObject dtor"). Construction makes no GL call; destruction needs the GL context only if
// `program` was loaded.
//
// The destructor is deliberately not virtual: every drawable is a member of its owner and
// is destroyed as its concrete type, never through a pointer to this class.

#include <string>

#include <glad/gl.h>

#include "math/mathtypes.h"
#include "shader/shader.h"

class Camera;

class GlObject {
public:
    // `typeName` names the concrete class, `objectName` becomes the name of `program`.
    GlObject(std::string typeName, const std::string& objectName);
    ~GlObject();

    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    // (Re)loads the object's programs and sets their constant uniforms. Does nothing here.
    virtual void loadShaders();
    // Draws the object with the view of `camera` into the bound framebuffer. Does nothing
    // here.
    virtual void draw(const Camera& camera);

    std::string typeName;
    // Vertex array object, created and deleted by the subclass; 0 until then.
    GLuint vertexArray = 0;
    // Buffer object, created and deleted by the subclass that uses it; 0 until then.
    GLuint vertexBuffer = 0;
    // The object's render program.
    Shader program;
    // Identity, never changed.
    mat4 model;
};
