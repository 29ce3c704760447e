// The program's icon, drawn from the SVG that the program carries as a resource.
#include "app/programicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The icon's resources are in a static library: registered by hand, outside any namespace.
static void initIconResources() {
    Q_INIT_RESOURCE(sovelicon);
}

QIcon programIcon() {
    static const QIcon icon = [] {
        initIconResources();
        QIcon drawn;
        QSvgRenderer svg(QStringLiteral(":/icons/sovel.svg"));
        if (!svg.isValid())
            return drawn;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            svg.render(&painter);
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}
