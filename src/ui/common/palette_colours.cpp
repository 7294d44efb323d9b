/*
 * Measures how far two colours stand apart and shifts colours until they can be told apart. Linear
 * feeds RelativeLuminance, that feeds ContrastRatio, and ReadableOn searches with it along the
 * line Mix draws from a wanted colour to black or white. WeekColours takes a palette's base as its
 * ground and derives its inks from there. KeepSelectionLegible ties a filter to one view, which
 * corrects the highlight again after a palette or parent change.
 */
#include "ui/common/palette_colours.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "schedule/program_table.h"

namespace {

// Undoes the sRGB encoding of a channel in 0..1, because luminance must be summed from linear
// light: an encoded 0.5 comes out near 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The hues an entry's type is told by, as they stand on a light ground.
QColor TypeHue(std::uint8_t type) {
    // The default also takes values with no case of their own, so there is a hue for whatever byte
    // arrives.
    switch (type) {
        case tarvex::TYPE_MP3:
            return QColor(0x3d, 0x7e, 0xc9);
        case tarvex::TYPE_FM:
            return QColor(0x3f, 0x9e, 0x5a);
        case tarvex::TYPE_OFF:
            return QColor(0x8a, 0x8a, 0x8a);
        default:
            return QColor(0xc8, 0x8a, 0x1e);
    }
}

const QColor FINDING_HUE(0xd0, 0x21, 0x21);

// Derives the view's highlight from the palette it inherits, so that a palette set later (a
// desktop turning dark) is followed rather than covered by the colour worked out before.
class CSelectionContrast : public QObject {
  public:
    explicit CSelectionContrast(QWidget* view) : QObject(view) {}

    // Starts from the parent's highlight, since the view's own already holds the last correction
    // and no longer shows what the desktop chose.
    void Apply(QWidget* view) {
        // The setPalette call below can send the view a PaletteChange at once, which comes back
        // here through eventFilter; the flag ends that recursion.
        if (m_applying) {
            return;
        }
        m_applying = true;
        const QPalette inherited = view->parentWidget() != nullptr ? view->parentWidget()->palette()
                                                                   : QApplication::palette(view);
        QPalette own = view->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            // The highlighted text is passed as the ground and the highlight as the colour to
            // move, so the text keeps its colour. The disabled group is left as it is.
            own.setColor(group, QPalette::Highlight,
                         ReadableOn(inherited.color(group, QPalette::HighlightedText),
                                    inherited.color(group, QPalette::Highlight)));
        }
        view->setPalette(own);
        m_applying = false;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
            Apply(static_cast<QWidget*>(watched));
        }
        // The event is only observed; the view must still handle it itself.
        return false;
    }

  private:
    bool m_applying = false;
};

}  // namespace

void KeepSelectionLegible(QWidget* view) {
    // The view is the keeper's parent and deletes it, so there is nothing to free. The filter sees
    // only later changes, hence the direct Apply for the present palette.
    auto* keeper = new CSelectionContrast(view);
    view->installEventFilter(keeper);
    keeper->Apply(view);
}

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    // The order of the arguments does not matter. The 0.05 keeps the divisor above zero: white
    // against black gives 1.05 / 0.05 = 21.
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Mix(const QColor& from, const QColor& to, double towards) {
    // A share outside 0..1 is clamped, so no channel leaves the range between its two ends: 200
    // moved 0.25 towards 0 gives 150. Alpha is dropped.
    const double t = std::clamp(towards, 0.0, 1.0);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [t](int x, int y) {
        return static_cast<int>(std::lround(x + (y - x) * t));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

QColor ReadableOn(const QColor& ground, const QColor& wanted, double contrast) {
    if (ContrastRatio(ground, wanted) >= contrast) {
        return wanted.toRgb();
    }
    // Either black or white stands out from any ground by more than 4.5; the nearer point on the
    // way there that is enough keeps as much of the wanted hue as can be kept (where even the
    // extreme is not enough, the extreme).
    const QColor extreme = ContrastRatio(ground, Qt::black) >= ContrastRatio(ground, Qt::white)
                               ? QColor(Qt::black)
                               : QColor(Qt::white);
    // `low` stays on the side that falls short and `high` on the side that suffices. Twenty
    // halvings narrow the gap to about a millionth, far finer than one channel step.
    double low = 0;
    double high = 1;
    for (int k = 0; k < 20; ++k) {
        const double mid = (low + high) / 2;
        (ContrastRatio(ground, Mix(wanted, extreme, mid)) >= contrast ? high : low) = mid;
    }
    // `high` never moves from 1 when the extreme itself falls short: on a grey of luminance 0.18
    // black reaches only 4.6 of the default 7, and black is returned.
    return Mix(wanted, extreme, high);
}

bool IsDarkPalette(const QPalette& palette) {
    return RelativeLuminance(palette.color(QPalette::Base)) <
           RelativeLuminance(palette.color(QPalette::Text));
}

QPalette PaperPalette() {
    // The constructor takes a button and a window colour and derives the other roles, so those
    // that matter are then set outright, for the disabled group too.
    QPalette paper(QColor(Qt::black), QColor(Qt::white));
    for (const auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window}) {
        paper.setColor(role, Qt::white);
    }
    for (const auto role : {QPalette::Text, QPalette::WindowText}) {
        paper.setColor(role, Qt::black);
    }
    return paper;
}

// On black on white these come out as the grey steps the week has always been drawn in.
WeekColours::WeekColours(const QPalette& palette)
    : ground(palette.color(QPalette::Active, QPalette::Base)),
      text(ReadableOn(ground, palette.color(QPalette::Active, QPalette::Text))),
      m_dark(IsDarkPalette(palette)) {
    // A touch of the players' blue tells the days apart without drawing the eye.
    stripe = Mix(ground, TypeHue(tarvex::TYPE_MP3), m_dark ? 0.09 : 0.05);
    // On white paper this is grey 143, about 3.2 against the ground, so it stays unmoved. The
    // three mixes below have no such floor and remain fainter than the frame.
    frame = ReadableOn(ground, Mix(text, ground, 0.56), MARK_CONTRAST);
    line = Mix(text, ground, m_dark ? 0.78 : 0.85);
    strongLane = Mix(text, ground, m_dark ? 0.6 : 0.69);
    lane = Mix(text, ground, m_dark ? 0.84 : 0.9);
    finding = ReadableOn(ground, m_dark ? FINDING_HUE.lighter(150) : FINDING_HUE, MARK_CONTRAST);
}

QColor WeekColours::Type(std::uint8_t type) const {
    return ReadableOn(ground, TypeHue(type), MARK_CONTRAST);
}

QColor WeekColours::BoxFill(std::uint8_t type) const {
    // On a dark base of 42 the MP3 hue (61, 126, 201) becomes (49, 74, 102). The fill has no
    // contrast check of its own; Caption fits its ink to whatever comes out here.
    return m_dark ? Mix(TypeHue(type), ground, 0.62) : TypeHue(type).lighter(175);
}

QColor WeekColours::Caption(std::uint8_t type) const {
    return ReadableOn(BoxFill(type), text);
}

QPalette DarkFusionPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    const QColor text(Qt::white);
    const QColor disabled(127, 127, 127);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabled);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    // Black on this blue reaches about 5.3, under the default 7, so a view given to
    // KeepSelectionLegible shows a lighter blue.
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(40, 40, 40));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    dark.setColor(QPalette::Shadow, Qt::black);
    // This has to come after the calls above: setColor without a group writes the disabled group
    // as well and would undo the grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, disabled);
    }
    return dark;
}
