/*
 * Supplies logged construction and do-nothing defaults, so a subclass overrides only what it
 * needs.
 */
#include "globject/globject.h"

#include <utility>

#include "logger/logger.h"

GlObject::GlObject(std::string typeName, const std::string& objectName)
    : typeName(std::move(typeName)), program(objectName), model(1.0f) {
    LOG(Debug) << "GlObject ctor";
}

// Runs after the subclass's destructor body, before `program` is destroyed.
GlObject::~GlObject() { LOG(Debug) << "GlObject dtor"; }

void GlObject::loadShaders() {}

void GlObject::draw(const Camera&) {}
