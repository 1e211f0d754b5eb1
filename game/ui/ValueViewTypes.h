// Registration of the counter and value view types.
#pragma once

namespace game {
void RegisterValueViewTypes();
}
