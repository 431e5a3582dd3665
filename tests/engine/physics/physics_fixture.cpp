/*
 * Registers ContactLog with its `label` field and holds the shared callback trace.
 */
#include "physics_fixture.h"

namespace tw::test {

TW_REGISTER(ContactLog) { t.Field("label", &ContactLog::label); }

std::vector<std::string>& PhysicsTrace() {
    static std::vector<std::string> trace;
    return trace;
}

}  // namespace tw::test
