// The input kit's reflected types (providers and readers).
#pragma once

namespace game {
void RegisterInputKitTypes();
}
