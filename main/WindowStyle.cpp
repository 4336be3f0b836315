#include "main/WindowStyle.h"

#include <QApplication>
#include <QProxyStyle>

#include "main/ButtonPictures.h"

namespace windowstyle {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    // No base given: the style the user asked for (-style) or the desktop's.
    ProgramStyle() = default;

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (picture == SP_ToolBarHorizontalExtensionButton) {
            return buttons::PictureIcon(buttons::Picture::MoreMenus);
        }
        return QProxyStyle::standardIcon(picture, option, widget);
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

}  // namespace windowstyle
