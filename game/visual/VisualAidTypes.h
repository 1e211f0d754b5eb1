// The visual aids' reflected types (fading, fake shadows, billboards).
#pragma once

namespace game {
void RegisterVisualAidTypes();
}
