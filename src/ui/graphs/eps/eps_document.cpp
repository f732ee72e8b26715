/*
 * Drawing calls append PostScript statements to one string, so the order of calls is the order of
 * painting and a cleared label hides what was drawn before it. Text widths are left to the
 * interpreter, through `stringwidth`, so the font must be set before a label that depends on its
 * width is written.
 */
#include "ui/graphs/eps/eps_document.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"

namespace kesta::ui {

std::optional<int> NearestPoint(double v)
{
    // Tested before the clamp, which would turn an infinity into a point at 30000.
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int>(std::lround(std::clamp(v, -30000.0, 30000.0)));
}

void EpsDocument::Line(std::string_view statement)
{
    text_ += statement;
    text_ += "\r\n";
}

void EpsDocument::Point(int x, int y, std::string_view op)
{
    fmt::format_to(std::back_inserter(text_), "{} {}{}\r\n", x, y, op);
}

void EpsDocument::RealPoint(double x, double y, std::string_view op)
{
    AppendFileReal(text_, std::clamp(x, -30000.0, 30000.0));
    text_ += ' ';
    AppendFileReal(text_, std::clamp(y, -30000.0, 30000.0));
    text_ += op;
    text_ += "\r\n";
}

void EpsDocument::Segment(std::optional<platform::Point> from, std::optional<platform::Point> to)
{
    // Both ends are settled before anything is written, so a missing or non-finite one leaves no
    // `moveto` without its stroke.
    if (!from || !to) return;
    const auto x1 = NearestPoint(from->X), y1 = NearestPoint(from->Y);
    const auto x2 = NearestPoint(to->X), y2 = NearestPoint(to->Y);
    if (!x1 || !y1 || !x2 || !y2) return;
    M(*x1, *y1);
    S(*x2, *y2);
}

void EpsDocument::BeginClip(double left, double bottom, double right, double top)
{
    Line("gsave newpath");
    RealPoint(left, bottom, " moveto");
    RealPoint(right, bottom, " lineto");
    RealPoint(right, top, " lineto");
    RealPoint(left, top, " lineto");
    // `clip` leaves the rectangle as the current path; without `newpath` the next stroke would
    // draw it too.
    Line("closepath clip newpath");
}

void EpsDocument::Quoted(std::string_view text)
{
    text_ += '(';
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') text_ += '\\';
        text_ += c;
    }
    text_ += ')';
}

void EpsDocument::Show(std::string_view text)
{
    Quoted(text);
    text_ += " show\r\n";
}

void EpsDocument::ClearBehind(double x, double y, std::string_view text, double size)
{
    // From the descenders to the tops of the capitals, from just right of an axis through x to a point beyond.
    Line("gsave 1 setgray");
    AppendFileReal(text_, std::clamp(x + 0.6, -30000.0, 30000.0));
    text_ += ' ';
    // At size 11 and y 100 the box runs from 97.25 to 108.25.
    AppendFileReal(text_, std::clamp(y - 0.25 * size, -30000.0, 30000.0));
    text_ += ' ';
    FillTextBox(text, size);
    Line("grestore");
}

void EpsDocument::FillTextBox(std::string_view text, double size)
{
    Quoted(text);
    // Of the two numbers `stringwidth` leaves, the vertical one is popped. With the 0.6 the
    // callers add to x, the box ends 1 point beyond the text.
    text_ += " stringwidth pop 0.4 add ";
    AppendFileReal(text_, size);
    text_ += " rectfill\r\n";
}

void EpsDocument::Label(int x, int y, std::string_view text)
{
    M(x, y);
    Show(text);
}

void EpsDocument::LabelReal(double x, double y, std::string_view text)
{
    MReal(x, y);
    Show(text);
}

void EpsDocument::LabelEndingAt(int x, int y, std::string_view text)
{
    M(x, y);
    Quoted(text);
    // `dup` keeps one copy of the text for `show` while the other gives the width to step back.
    text_ += " dup stringwidth pop neg 0 rmoveto show\r\n";
}

void EpsDocument::ClearedLabelEndingAs(double x, double y, std::string_view reference, std::string_view text,
                                       double size)
{
    // From (x, y) to the end of the reference, and back by the text's width: where the text begins.
    const auto begin = [&] {
        // With x 100, a reference 40 points wide and a text 50 wide, the text begins at 90 and
        // ends at 140.
        MReal(x, y);
        Quoted(reference);
        text_ += " stringwidth rmoveto ";
        Quoted(text);
        text_ += " stringwidth neg exch neg exch rmoveto\r\n";
    };
    Line("gsave 1 setgray");
    begin();
    text_ += "currentpoint ";
    AppendFileReal(text_, 0.25 * size);
    text_ += " sub exch 0.6 add exch ";
    FillTextBox(text, size);
    Line("grestore");
    // `grestore` brings back the current point from before the box, so the move is made again.
    begin();
    Show(text);
}

}  // namespace kesta::ui
