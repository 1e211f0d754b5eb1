// Names of tracked variables built from the member that feeds them:
// GetMemberKey<TrackMaxScoreExample>("Score") == "game::TrackMaxScoreExample.Score".
#pragma once

#include <string>
#include <string_view>

#include "game/core/events/TypeName.h"

namespace game::AnalyticsExtensions {

template <class T>
std::string GetMemberKey(std::string_view nameOfVariable) {
    return FullTypeName<T>() + "." + std::string(nameOfVariable);
}

// The variable itself only names the type.
template <class T>
std::string GetMemberKey(const T& /*variable*/, std::string_view nameOfVariable) {
    return GetMemberKey<T>(nameOfVariable);
}

}  // namespace game::AnalyticsExtensions
