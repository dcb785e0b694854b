#pragma once

#include <QFont>
#include <QHash>
#include <QKeySequence>
#include <QMap>

class QAction;
class QObject;

namespace varnel {

/// What every row of a rounded menu makes room for: the widest shortcut text among
/// the menu's keys and whether any key is checkable. Each key's shortcut is measured
/// when it is taken in and again only when it, the font or the translation of key
/// names changes, so that sizing every row costs no more than measuring each once.
class MenuColumns final
{
public:
    /// Takes in the key's present shortcut and checkable state, measuring the
    /// shortcut in `font` unless it was measured so already.
    void refresh(const ::QAction *key, const QFont &font);
    void forget(const QObject *key);
    void clear();
    /// Measures every key afresh at the next use: the names of keys may read
    /// differently (another translation).
    void invalidate();

    /// The widest native shortcut text of any key in `font`; 0 when none has one.
    int longestShortcut(const QFont &font);
    bool anyCheckable() const;

private:
    struct Key
    {
        QKeySequence shortcut;
        int width = 0;
        bool checkable = false;
    };

    void useFont(const QFont &font);
    void measure(Key &key);
    void count(const Key &key, int step);

    QHash<const QObject *, Key> _keys;
    // Shortcut width -> how many keys have it; only widths above 0.
    QMap<int, int> _widths;
    int _checkable = 0;
    QFont _font;
    bool _measured = false;
};

} // namespace varnel
