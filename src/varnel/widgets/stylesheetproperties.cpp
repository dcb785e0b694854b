#include "varnel/widgets/stylesheetproperties_p.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QWidget>

#include <utility>

namespace varnel {

namespace {

// The properties whose polish runs now, so that their setters tell the sheet's
// writes from the host's.
StyleSheetProperties *polishing = nullptr;

} // namespace

StyleSheetProperties::StyleSheetProperties(QWidget *widget, QList<Property> properties)
    : QObject(widget)
    , _widget(widget)
{
    _entries.reserve(properties.size());
    for (Property &property : properties)
        _entries.append({QByteArray(property.name), std::move(property.fallback), QVariant(), false});
    widget->installEventFilter(this);
}

StyleSheetProperties::~StyleSheetProperties() = default;

void StyleSheetProperties::written(const QObject *widget, const char *name)
{
    if (!polishing || polishing->_widget != widget)
        return;
    for (Entry &entry : polishing->_entries) {
        if (entry.name == name) {
            entry.writtenByPolish = true;
            return;
        }
    }
}

bool StyleSheetProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _widget)
        return false;
    switch (event->type()) {
    case QEvent::Polish:
        // Qt polishes the widget while the widget handles this event. Delivered from
        // here, as this first installed and so last called filter would let it
        // through, the event shows what that polish writes.
        _follow([this, event] { static_cast<QObject *>(_widget)->event(event); });
        return true;
    case QEvent::StyleChange:
        // Qt has polished the widget in its new style already; polished once more,
        // it shows what the sheet in force writes.
        _follow([this] { _widget->style()->polish(_widget); });
        return false;
    default:
        return false;
    }
}

void StyleSheetProperties::_follow(const std::function<void()> &polish)
{
    for (Entry &entry : _entries)
        entry.writtenByPolish = false;
    {
        const QScopedValueRollback<StyleSheetProperties *> watching(polishing, this);
        polish();
    }
    for (Entry &entry : _entries) {
        const QVariant value = _widget->property(entry.name.constData());
        if (entry.writtenByPolish) {
            entry.sheetValue = value;
        } else if (entry.sheetValue.isValid()) {
            if (value == entry.sheetValue)
                _widget->setProperty(entry.name.constData(), entry.fallback());
            entry.sheetValue = QVariant();
        }
    }
}

} // namespace varnel
