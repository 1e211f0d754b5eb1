// Registration of the trigger, action, root and effect types of the gameplay toolkit.
#pragma once

namespace game {
void RegisterTriggerActionTypes();
}
