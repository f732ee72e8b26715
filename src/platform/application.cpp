#include "platform/application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "platform/detail/surface.h"

namespace kesta::platform {
namespace {

/// The desktop's style, whose scroll bars, check marks, radio buttons, icons, margins and spacing grow with the text
/// of the widget that they belong to, so that a dialog at a window's scale is in proportion throughout.
class ProgramStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A window's own scroll bar is placed and scaled with the window: its arrows are as long as it is thick.
        if (metric == PM_ScrollBarExtent && widget != nullptr && widget->property(detail::PlacedScrollBar).toBool()) {
            const auto* bar = static_cast<const QScrollBar*>(widget);
            return bar->orientation() == Qt::Horizontal ? bar->height() : bar->width();
        }
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
            case PM_ScrollBarExtent:
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
            case PM_SmallIconSize:
            case PM_MessageBoxIconSize:
            case PM_ButtonIconSize:
            case PM_ButtonMargin:
            case PM_LayoutLeftMargin:
            case PM_LayoutTopMargin:
            case PM_LayoutRightMargin:
            case PM_LayoutBottomMargin:
            case PM_LayoutHorizontalSpacing:
            case PM_LayoutVerticalSpacing: return static_cast<int>(std::lround(base * Growth(widget)));
            default: return base;
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // A push button is never narrower than the desktop's least width for a button, grown with its text.
        if (type == CT_PushButton)
            size.setWidth(std::max(size.width(), static_cast<int>(std::lround(80 * Growth(widget)))));
        return size;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        // The desktop's arrows keep one small size however large the bar is: the arrow buttons are drawn here, in
        // proportion to the bar's thickness.
        QStyleOptionSlider rest = *bar;
        rest.subControls &= ~(SC_ScrollBarAddLine | SC_ScrollBarSubLine);
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        for (const SubControl part : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
            if (!(bar->subControls & part)) continue;
            const QRect button = subControlRect(control, bar, part, widget);
            const bool pressed = (bar->activeSubControls & part) && (bar->state & State_Sunken);
            DrawArrowButton(painter, *bar, button, horizontal, part == SC_ScrollBarAddLine, pressed);
        }
    }

private:
    /// A raised button with a triangle that points along the bar, away from its middle.
    static void DrawArrowButton(QPainter* painter, const QStyleOption& option, const QRect& button, bool horizontal,
                                bool forward, bool pressed)
    {
        if (button.isEmpty()) return;
        painter->save();
        painter->fillRect(button, option.palette.button().color().darker(pressed ? 115 : 100));
        painter->setPen(option.palette.dark().color());
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        const double side = std::min(button.width(), button.height());
        const double half = std::max(2.0, std::round(side * 0.2));  // half the base of the triangle
        const QPointF centre = QRectF(button).center();
        const double tip = forward ? half / 2 : -half / 2;
        QPolygonF arrow;
        if (horizontal) {
            arrow << QPointF(centre.x() + tip, centre.y()) << QPointF(centre.x() - tip, centre.y() - half)
                  << QPointF(centre.x() - tip, centre.y() + half);
        } else {
            arrow << QPointF(centre.x(), centre.y() + tip) << QPointF(centre.x() - half, centre.y() - tip)
                  << QPointF(centre.x() + half, centre.y() - tip);
        }
        const bool enabled = (option.state & State_Enabled) != 0;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? option.palette.buttonText() : option.palette.mid());
        painter->drawPolygon(arrow);
        painter->restore();
    }

    /// How much larger than the program's own 9-point text the widget's is; never less than 1.
    static double Growth(const QWidget* widget)
    {
        if (widget == nullptr) return 1;
        const double reference = QFontInfo(QApplication::font()).pixelSize();
        return std::max(1.0, QFontInfo(widget->font()).pixelSize() / std::max(1.0, reference));
    }
};

ColorScheme& Scheme()
{
    static ColorScheme scheme;
    return scheme;
}

QPalette ToPalette(const ColorScheme& s)
{
    using detail::ToQColor;
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, ToQColor(s.ButtonFace));
        palette.setColor(group, QPalette::WindowText, ToQColor(s.WindowText));
        palette.setColor(group, QPalette::Base, ToQColor(s.WindowBackground));
        palette.setColor(group, QPalette::AlternateBase, ToQColor(s.Menu));
        palette.setColor(group, QPalette::Text, ToQColor(s.WindowText));
        palette.setColor(group, QPalette::Button, ToQColor(s.ButtonFace));
        palette.setColor(group, QPalette::ButtonText, ToQColor(s.ButtonText));
        palette.setColor(group, QPalette::Light, QColor(0xff, 0xff, 0xff));
        palette.setColor(group, QPalette::Midlight, ToQColor(s.Menu));
        palette.setColor(group, QPalette::Mid, ToQColor(s.ButtonShadow));
        palette.setColor(group, QPalette::Dark, ToQColor(s.ButtonShadow));
        palette.setColor(group, QPalette::Shadow, ToQColor(s.WindowFrame));
        palette.setColor(group, QPalette::Highlight, ToQColor(s.Highlight));
        palette.setColor(group, QPalette::HighlightedText, ToQColor(s.HighlightText));
        palette.setColor(group, QPalette::ToolTipBase, ToQColor(s.WindowBackground));
        palette.setColor(group, QPalette::ToolTipText, ToQColor(s.WindowText));
        palette.setColor(group, QPalette::PlaceholderText, ToQColor(s.GreyText));
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, ToQColor(s.GreyText));
    }
    return palette;
}

}  // namespace

struct Application::Impl {
    int& Count;
    char** Values;
    QApplication App;
    Impl(int& argc, char** argv) : Count(argc), Values(argv), App(argc, argv) {}
};

bool Application::CanStart(std::string& problem)
{
    // Qt ends the process at once when it finds no display, so look first.
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != 0;
    };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    problem = "no display to show the windows on (DISPLAY is not set)";
    return false;
}

Application::Application(int& argc, char** argv)
{
#ifdef __GLIBC__
    // Each window that opens is shown through a picture of its own, tens of megabytes on a large screen, which goes
    // with the window. Memory that the system hands out afresh costs more in its first touch than drawing into it,
    // so blocks of that size are kept for the next window rather than given back and asked for again.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
    QApplication::setApplicationName(QStringLiteral("KESTA"));
    QApplication::setDesktopFileName(QStringLiteral("kesta"));
    impl_ = std::make_unique<Impl>(argc, argv);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(new ProgramStyle(style));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(9);
    QApplication::setFont(font);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kesta/kesta.png")));
    detail::ResetEndRequest();
    InstallColorScheme(Scheme());
    detail::RunStartHook();
}

Application::~Application() = default;

std::vector<std::string> Application::Arguments() const
{
    // Qt has taken out the options that were meant for it.
    std::vector<std::string> arguments;
    for (int i = 1; i < impl_->Count; ++i) arguments.emplace_back(impl_->Values[i]);
    return arguments;
}

void InstallColorScheme(const ColorScheme& scheme)
{
    Scheme() = scheme;
    QApplication::setPalette(ToPalette(scheme));
}

const ColorScheme& InstalledColorScheme()
{
    return Scheme();
}

}  // namespace kesta::platform
