// The real error box is QMessageBox::critical; the presenter indirection lets tests intercept it.
#include "app/errorbox.h"

#include "app/cp1252.h"

#include <QMessageBox>

namespace {

void criticalBox(QWidget* parent, const std::string& text) {
    QMessageBox::critical(parent, QStringLiteral("Sovel"), cp1252::toQString(text),
                          QMessageBox::Ok);
}

errorbox::Presenter& presenter() {
    static errorbox::Presenter current = criticalBox;
    return current;
}

} // namespace

namespace errorbox {

Presenter setPresenter(Presenter next) {
    Presenter previous = presenter();
    presenter() = next ? std::move(next) : Presenter(criticalBox);
    return previous;
}

void show(QWidget* parent, const std::string& message) {
    presenter()(parent, message + ".");
}

} // namespace errorbox
