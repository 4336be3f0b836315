#include "main/WindowStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QProxyStyle>
#include <QStyleOptionComplex>

#include "main/ButtonPictures.h"

namespace windowstyle {

namespace {

// Set on a drop-down list that wants the narrow arrow.
constexpr char NarrowArrow[] = "ondrixNarrowArrow";

class ProgramStyle : public QProxyStyle {
public:
    static constexpr int ArrowWidth = 13;
    static constexpr int FrameWidth = 2;

    // No base given: the style the user asked for (-style) or the desktop's.
    ProgramStyle() = default;

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (picture == SP_ToolBarHorizontalExtensionButton) {
            return buttons::PictureIcon(buttons::Picture::MoreMenus);
        }
        return QProxyStyle::standardIcon(picture, option, widget);
    }

    // The arrow in a narrower button; the text field takes the rest.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField) &&
            widget && widget->property(NarrowArrow).toBool()) {
            const QRect all =
                option->rect.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
            const QRect place =
                part == SC_ComboBoxArrow
                    ? QRect(all.right() - ArrowWidth + 1, all.top(), ArrowWidth, all.height())
                    : QRect(all.left(), all.top(), all.width() - ArrowWidth, all.height());
            return visualRect(option->direction, option->rect, place);
        }
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
};

}  // namespace

void Install() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QApplication::setStyle(new ProgramStyle);
    }
}

void UseNarrowArrow(QComboBox* box) {
    // One style for the whole program rather than one per list: each style instance is built
    // afresh from the desktop's.
    Install();
    box->setProperty(NarrowArrow, true);
}

}  // namespace windowstyle
