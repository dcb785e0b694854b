#include "varnel/widgets/layout.h"

#include "varnel/errors.h"

#include <QBoxLayout>
#include <QWidget>

namespace varnel {

namespace {

template<typename Box> Box *makeBox(const QList<QWidget *> &widgets, const QBoxMargins &margins, int spacing)
{
    for (QWidget *widget : widgets) {
        if (!widget)
            throw TypeError(QStringLiteral("`widgets` must not hold a null widget"));
    }
    auto *box = new Box;
    box->setContentsMargins(margins.margins());
    box->setSpacing(spacing);
    for (QWidget *widget : widgets)
        box->addWidget(widget);
    return box;
}

} // namespace

QHBoxLayout *QHBox(const QList<QWidget *> &widgets, const QBoxMargins &margins, int spacing)
{
    return makeBox<QHBoxLayout>(widgets, margins, spacing);
}

QHBoxLayout *QHBox(QWidget *widget, const QBoxMargins &margins, int spacing)
{
    return makeBox<QHBoxLayout>(QList<QWidget *> {widget}, margins, spacing);
}

QVBoxLayout *QVBox(const QList<QWidget *> &widgets, const QBoxMargins &margins, int spacing)
{
    return makeBox<QVBoxLayout>(widgets, margins, spacing);
}

QVBoxLayout *QVBox(QWidget *widget, const QBoxMargins &margins, int spacing)
{
    return makeBox<QVBoxLayout>(QList<QWidget *> {widget}, margins, spacing);
}

} // namespace varnel
