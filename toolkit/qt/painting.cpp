// How windows and labels paint on Qt: the toolkit's colours, alignments and fonts in Qt's terms,
// a label's text and colour as it is given them, and the window's shape kept out of what a
// translucent window draws.
#include "toolkit/label_text.h"
#include "toolkit/qt/backend.h"
#include "toolkit/qt/widgets.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tk::detail {
namespace {

// How much of a font's cell height its characters take, as a fraction.
constexpr std::pair<int, int> kCharacterPerCell{4, 5};
// The weights Qt takes, as CSS numbers them.
constexpr int kLightest = 1;
constexpr int kHeaviest = 1000;

// A text's width in a font at a screen resolution. The 16 tiles share one font and show the same
// few values over and over, so one cache serves every label: measuring a text means shaping it
// again, as much work as drawing it.
struct AdvanceKey {
    QFont font;
    int dpi;
    QString text;

    bool operator==(const AdvanceKey& /*other*/) const = default;
};

size_t qHash(const AdvanceKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.dpi, key.text);
}

// One axis's alignment as Qt's flag for it.
Qt::Alignment Along(Align align, Qt::AlignmentFlag near, Qt::AlignmentFlag centre,
                    Qt::AlignmentFlag far) {
    switch (align) {
        case Align::kNear:
            return near;
        case Align::kCentre:
            return centre;
        case Align::kFar:
            return far;
    }
    return near;
}

QHash<AdvanceKey, int>& Advances() {
    static QHash<AdvanceKey, int> advances;
    return advances;
}

}  // namespace

QColor ToQColor(Colour colour, const QPalette& palette) {
    if (colour == kButtonFace) {
        return palette.color(QPalette::Button);
    }
    // Red in bits 0-7, green in 8-15, blue in 16-23, as the toolkit packs them.
    const auto bits = static_cast<std::uint32_t>(colour);
    return {static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
            static_cast<int>((bits >> 16) & 0xFF)};
}

Qt::Alignment ToQtAlignment(Align horizontal, Align vertical) {
    return Along(horizontal, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight) |
           Along(vertical, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom);
}

QFont ToQFont(const FontSpec& wanted) {
    QFont font(QString::fromUtf8(wanted.face.data(), static_cast<qsizetype>(wanted.face.size())));
    // A Chinese character set asks for a Chinese face where the named one is missing: those keep
    // the named face's proportions far better than a Latin sans, whose bold digits run wider.
    if (wanted.charset == font::kChineseSimplified || wanted.charset == font::kChineseTraditional) {
        font.setFamilies({font.family(), QStringLiteral("Microsoft YaHei"),
                          QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Droid Sans Fallback")});
    }
    // The family bits of pitch-and-family name the kind of face to fall back on.
    switch (wanted.pitchAndFamily & font::kFamilyMask) {
        case font::kFamilyRoman:
            font.setStyleHint(QFont::Serif);
            break;
        case font::kFamilySwiss:
            font.setStyleHint(QFont::SansSerif);
            break;
        case font::kFamilyModern:
            font.setStyleHint(QFont::TypeWriter);
            break;
        case font::kFamilyScript:
            font.setStyleHint(QFont::Cursive);
            break;
        case font::kFamilyDecorative:
            font.setStyleHint(QFont::Decorative);
            break;
        default:
            break;
    }
    if (wanted.height < 0) {
        font.setPixelSize(-wanted.height);
    } else if (wanted.height > 0) {
        // A positive height is the whole cell; the character itself is about four fifths of it.
        font.setPixelSize(wanted.height * kCharacterPerCell.first / kCharacterPerCell.second);
    }
    font.setWeight(static_cast<QFont::Weight>(std::clamp(wanted.weight, kLightest, kHeaviest)));
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(wanted.strikeOut);
    return font;
}

void ClipToWindowShape(QPainter& painter, const QWidget* widget) {
    const QWidget* window = widget->window();
    if (window->testAttribute(Qt::WA_TranslucentBackground) && !window->mask().isEmpty()) {
        painter.setClipRegion(window->mask().translated(-widget->mapTo(window, QPoint(0, 0))));
    }
}

void WindowWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    ClipToWindowShape(painter, this);
    painter.fillRect(rect(), ToQColor(backColour_, palette()));
}

void LabelWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    ClipToWindowShape(painter, this);
    painter.fillRect(rect(), ToQColor(backColour, palette()));
    if (text.isEmpty()) {
        return;
    }
    painter.setPen(ToQColor(textColour, palette()));
    const auto flags =
        static_cast<int>(alignment | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine));
    // A single line wider than the label is drawn in a smaller size of the same font.
    const int advance = wordWrap ? 0 : TextAdvance();
    if (advance > width() && width() > 0 && font().pixelSize() > 0) {
        QFont smaller = font();
        smaller.setPixelSize(FittedTextSize(font().pixelSize(), width(), advance));
        painter.setFont(smaller);
    }
    painter.drawText(rect(), flags, text);
}

bool SetLabelText(ControlRef label, std::string_view text) {
    auto* widget = static_cast<LabelWidget*>(WidgetOf(label));
    QString shown = ToQString(text);
    const bool changed = shown != widget->text;
    widget->text = std::move(shown);
    widget->update();
    return changed;
}

void SetLabelColour(ControlRef label, Colour colour) {
    auto* widget = static_cast<LabelWidget*>(WidgetOf(label));
    widget->backColour = colour;
    widget->update();
}

int LabelWidget::TextAdvance() {
    // A label whose text changes without end (a clock, say) would keep every text it ever had.
    constexpr qsizetype kMostAdvancesKept = 256;
    QHash<AdvanceKey, int>& advances = Advances();
    AdvanceKey key{font(), logicalDpiY(), text};
    if (const auto known = advances.constFind(key); known != advances.constEnd()) {
        return *known;
    }
    if (advances.size() >= kMostAdvancesKept) {
        advances.clear();
    }
    const int advance = fontMetrics().horizontalAdvance(text);
    advances.insert(key, advance);
    return advance;
}

}  // namespace tk::detail
