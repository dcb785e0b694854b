#include "varnel/widgets/stylesheetproperties_p.h"

#include "varnel/gui/theme.h"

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
    bool themed = false;
    for (Property &property : properties) {
        _entries.append({QByteArray(property.name), std::move(property.fallback), property.themed, QVariant(),
                         false, true});
        themed = themed || property.themed;
    }
    widget->installEventFilter(this);
    // Dropped with this helper, and so with the widget.
    if (themed)
        connect(QTheme::instance(), &QTheme::changed, this, &StyleSheetProperties::_followTheme);
}

StyleSheetProperties::~StyleSheetProperties() = default;

void StyleSheetProperties::written(const QObject *widget, const char *name)
{
    StyleSheetProperties *properties = polishing && polishing->_widget == widget ? polishing : nullptr;
    if (!properties) {
        // Another writer: the host, or a polish that Qt runs before the style change
        // reaches the filter (the one that follows it tells what the sheet sets).
        for (QObject *child : widget->children()) {
            properties = dynamic_cast<StyleSheetProperties *>(child);
            if (properties)
                break;
        }
        if (!properties || properties->_applying)
            return;
    }
    for (Entry &entry : properties->_entries) {
        if (entry.name == name) {
            entry.holdsFallback = false;
            if (properties == polishing)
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
                _applyFallback(entry);
            entry.sheetValue = QVariant();
        }
    }
}

void StyleSheetProperties::_applyFallback(Entry &entry)
{
    const QScopedValueRollback<bool> applying(_applying, true);
    _widget->setProperty(entry.name.constData(), entry.fallback());
    entry.holdsFallback = true;
}

void StyleSheetProperties::_followTheme()
{
    for (Entry &entry : _entries) {
        if (entry.themed && entry.holdsFallback)
            _applyFallback(entry);
    }
}

} // namespace varnel
