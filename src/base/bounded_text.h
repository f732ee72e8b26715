#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

/// A text of at most `Capacity` bytes, held in place. A longer value is cut when it is assigned.
template <int Capacity>
class BoundedText {
public:
    static constexpr int MaxLength = Capacity;

    constexpr BoundedText() = default;
    constexpr BoundedText(std::string_view text)
        : length_{static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), Capacity))}
    {
        std::copy_n(text.begin(), length_, bytes_.begin());
    }
    constexpr BoundedText(const char* text) : BoundedText{std::string_view{text}} {}
    BoundedText(const std::string& text) : BoundedText{std::string_view{text}} {}

    constexpr std::string_view View() const { return {bytes_.data(), length_}; }
    constexpr operator std::string_view() const { return View(); }
    std::string String() const { return std::string{View()}; }

    /// Empty, or nothing but blanks.
    constexpr bool IsBlank() const { return View().find_first_not_of(' ') == std::string_view::npos; }

    constexpr bool operator==(const BoundedText&) const = default;
    constexpr bool operator==(std::string_view text) const { return View() == text; }
    constexpr bool operator==(const char* text) const { return View() == text; }
    bool operator==(const std::string& text) const { return View() == text; }

private:
    std::uint8_t length_ = 0;
    std::array<char, Capacity> bytes_{};  // zero behind the text, so whole arrays compare
};

}  // namespace kesta

template <int Capacity>
struct std::hash<kesta::BoundedText<Capacity>> {
    std::size_t operator()(const kesta::BoundedText<Capacity>& text) const
    {
        return std::hash<std::string_view>{}(text.View());
    }
};
