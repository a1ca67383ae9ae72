/*
 * Builds each message from the outside in, such as "a.json: object 'Door': field 'speed': ...",
 * leaving out object or field when empty.
 */
#include "engine/data/FieldContext.h"

namespace Engine {

void ReadContext::Error(const std::string& message) {
    std::string where = file.empty() ? std::string("(no file)") : file;
    if (!object.empty()) where += ": object '" + object + "'";
    if (!field.empty()) where += ": field '" + field + "'";
    if (errors) errors->push_back(where + ": " + message);
}

} // namespace Engine
