/*
 * Builds horizontal and vertical box layouts from widgets or from a mix of widgets and nested
 * layouts. The QHBox() and QVBox() overloads only choose the layout class and pass on to the two
 * makeBox() templates, which check their whole input before they create anything.
 */
#include "varnel/widgets/layout.h"

#include "varnel/errors.h"

#include <QBoxLayout>
#include <QWidget>

namespace varnel {

namespace {

// Checking ahead of the allocation means that a throw leaks no box and leaves no widget added to
// one. An empty list is valid and gives an empty box with its margins and spacing set.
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

template<typename Box>
Box *makeBox(std::initializer_list<QBoxItem> items, const QBoxMargins &margins, int spacing)
{
    for (const QBoxItem &item : items) {
        if (!item.widget() && !item.layout())
            throw TypeError(QStringLiteral("`items` must not hold a null widget or layout"));
    }
    // The explicit QList selects the widget overload, here used just to make an empty box with the
    // margins and spacing applied.
    auto *box = makeBox<Box>(QList<QWidget *>(), margins, spacing);
    for (const QBoxItem &item : items) {
        // An item holds either a widget or a layout, and the check above ruled out neither, so the
        // else branch has a layout to add.
        if (item.widget())
            box->addWidget(item.widget());
        else
            box->addLayout(item.layout());
    }
    return box;
}

} // namespace

QHBoxLayout *QHBox(const QList<QWidget *> &widgets, const QBoxMargins &margins, int spacing)
{
    return makeBox<QHBoxLayout>(widgets, margins, spacing);
}

// Wrapping the pointer in a list sends it through the same null check, so a null widget throws
// TypeError here too.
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

QHBoxLayout *QHBox(std::initializer_list<QBoxItem> items, const QBoxMargins &margins, int spacing)
{
    return makeBox<QHBoxLayout>(items, margins, spacing);
}

QVBoxLayout *QVBox(std::initializer_list<QBoxItem> items, const QBoxMargins &margins, int spacing)
{
    return makeBox<QVBoxLayout>(items, margins, spacing);
}

} // namespace varnel
