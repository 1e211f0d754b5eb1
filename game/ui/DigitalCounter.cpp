/*
 * Turns an integer into padded digit text and walks the shown number towards a target, one step a
 * frame. A new value either moves the target and starts the counting routine, or sets the current
 * and target values together, which also ends a running count at its next check. Both ways format
 * the text alike, and without a label nothing is drawn.
 */
#include "game/ui/DigitalCounter.h"

#include <algorithm>
#include <cstdlib>

namespace game {

void DigitalCounter::WhenCreated() {
    if (!_target.WasAssigned()) _target.Reset(GetComponentInChildren<engine::Text>(true));
}

std::string DigitalCounter::FormatNumber(int value, const std::string& format) {
    // Widened before the sign is dropped, since the lowest int has no positive int counterpart.
    std::string digits = std::to_string(static_cast<long long>(std::llabs(static_cast<long long>(value))));
    int slots = static_cast<int>(
        std::count_if(format.begin(), format.end(), [](char c) { return c == '0' || c == '#'; }));
    if (slots == 0) return (value < 0 ? "-" : "") + digits;
    // Digits fill the placeholders from the right; extra digits go into the first placeholder.
    std::string out;
    int d = static_cast<int>(digits.size()) - 1;
    int slot = slots;
    for (int i = static_cast<int>(format.size()) - 1; i >= 0; --i) {
        char c = format[static_cast<size_t>(i)];
        if (c != '0' && c != '#') {
            out += c;
            continue;
        }
        --slot;
        // The text is built back to front, so the digits left over are added reversed: 1234567 in
        // "000000" fills five places with 34567, then puts 12 in the last.
        if (slot == 0) {
            // The leftmost placeholder takes every digit that is left.
            std::string rest = d >= 0 ? digits.substr(0, static_cast<size_t>(d) + 1) : (c == '0' ? "0" : "");
            out.append(rest.rbegin(), rest.rend());
            d = -1;
        } else if (d >= 0) {
            out += digits[static_cast<size_t>(d--)];
        } else if (c == '0') {
            out += '0';
        }
    }
    std::reverse(out.begin(), out.end());
    if (value < 0) out.insert(out.begin(), '-');
    return out;
}

std::string DigitalCounter::Format(int value) const {
    std::string s = FormatNumber(value, _format);
    if (_trimZeros) {
        size_t first = s.find_first_not_of('0');
        s = first == std::string::npos ? std::string() : s.substr(first);
    }
    // Zero is a single "0" whatever the format; trimming "000000" would otherwise leave no digit
    // at all.
    if (value == 0) s.assign(1, '0');
    std::string out;
    out.reserve(Prefix.size() + s.size() + Postfix.size());
    out.append(Prefix).append(s).append(Postfix);
    return out;
}

void DigitalCounter::Show(int value) {
    if (engine::Text* t = _target.Get()) t->SetText(Format(value));
}

void DigitalCounter::UpdateValueInstantly(int value) {
    _currentValue = _targetValue = value;
    Show(value);
}

void DigitalCounter::UpdateValue(int value) {
    _targetValue = value;
    StartRoutine(Step());
}

engine::Routine DigitalCounter::Step() {
    while (_currentValue != _targetValue) {
        // At least 1, so a _step of 0 still ends. The last step is cut to land on the target: 10
        // to 13 by 2 shows 12, then 13.
        int step = std::max(1, std::abs(_step));
        if (_currentValue < _targetValue)
            _currentValue = _targetValue - _currentValue <= step ? _targetValue : _currentValue + step;
        else
            _currentValue = _currentValue - _targetValue <= step ? _targetValue : _currentValue - step;
        Show(_currentValue);
        co_await engine::NextFrame();
    }
}

}  // namespace game
