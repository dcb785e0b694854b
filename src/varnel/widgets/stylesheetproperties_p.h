#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class QWidget;

namespace varnel {

/// Gives a widget's properties back what they hold without a style sheet once the
/// sheet that set them through "qproperty-" rules is removed, or replaced by one
/// that leaves them out. Qt writes such a property each time it polishes the
/// widget but never takes a value back, so the colours of a former sheet would
/// otherwise stay.
///
/// Made by the widget as its child, for the properties that sheets may set; the
/// setter of each of them calls written(). From the writes of Qt's polish when the
/// widget is first polished, and of one more polish after each change of style, it
/// learns which of the properties the sheet in force sets. A property that the
/// former sheet set and that still holds that value then takes its fallback, read
/// at that moment; a value the host gave it since is kept, as is every value the
/// host gives a property that no sheet sets.
///
/// A property whose fallback comes from the theme takes the new theme's value on
/// every theme change for as long as it holds its fallback: neither the sheet in
/// force nor the host has set it since it last took the fallback.
class StyleSheetProperties final : public QObject
{
public:
    struct Property
    {
        const char *name;
        /// The value without a sheet, as a fresh widget has it.
        std::function<QVariant()> fallback;
        /// Whether the fallback is read from the theme.
        bool themed = false;
    };

    StyleSheetProperties(QWidget *widget, QList<Property> properties);
    ~StyleSheetProperties() override;

    /// To be called by the setter of each of the properties, with the widget.
    static void written(const QObject *widget, const char *name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QByteArray name;
        std::function<QVariant()> fallback;
        bool themed;
        /// What the sheet in force set, read back; invalid when it sets nothing.
        QVariant sheetValue;
        bool writtenByPolish = false;
        /// Nobody has set the property since it last took its fallback (or since the
        /// widget was made with it).
        bool holdsFallback = true;
    };

    // Runs `polish`, which polishes the widget, noting what it writes; then a
    // property the former sheet set and the sheet in force leaves alone takes its
    // fallback, unless the host has changed it since.
    void _follow(const std::function<void()> &polish);
    // Gives the property its fallback as read now.
    void _applyFallback(Entry &entry);
    void _followTheme();

    QWidget *_widget;
    QList<Entry> _entries;
    /// Set while _applyFallback() writes, so that the write is not taken for the host's.
    bool _applying = false;
};

} // namespace varnel
