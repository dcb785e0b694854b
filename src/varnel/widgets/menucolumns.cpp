/*
 * Counts how many keys have each shortcut width in a sorted map, so the widest is its last entry
 * and no keys are searched when one leaves. refresh() and longestShortcut() call useFont() first,
 * because every stored width depends on the font.
 */
#include "varnel/widgets/menucolumns_p.h"

#include <QAction>
#include <QFontMetrics>

namespace varnel {

void MenuColumns::refresh(const ::QAction *key, const QFont &font)
{
    useFont(font);
    const QKeySequence shortcut = key->shortcut();
    const bool checkable = key->isCheckable();
    auto it = _keys.find(key);
    if (it == _keys.end()) {
        Key entry;
        entry.shortcut = shortcut;
        entry.checkable = checkable;
        measure(entry);
        _keys.insert(key, entry);
        count(entry, 1);
        return;
    }
    if (it->shortcut == shortcut && it->checkable == checkable)
        return;
    // The old state is taken out before the entry changes, because count() finds the counter by
    // the width stored there.
    count(*it, -1);
    if (it->shortcut != shortcut) {
        it->shortcut = shortcut;
        measure(*it);
    }
    it->checkable = checkable;
    count(*it, 1);
}

void MenuColumns::forget(const QObject *key)
{
    const auto it = _keys.constFind(key);
    if (it == _keys.cend())
        return;
    count(*it, -1);
    _keys.erase(it);
}

void MenuColumns::clear()
{
    _keys.clear();
    _widths.clear();
    _checkable = 0;
}

void MenuColumns::invalidate()
{
    _measured = false;
}

int MenuColumns::longestShortcut(const QFont &font)
{
    useFont(font);
    return _widths.isEmpty() ? 0 : _widths.lastKey();
}

bool MenuColumns::anyCheckable() const
{
    return _checkable > 0;
}

void MenuColumns::useFont(const QFont &font)
{
    if (_measured && font == _font)
        return;
    _font = font;
    _measured = true;
    // All widths are counted afresh for the new font; the checkable count doesn't depend on it and
    // stays.
    _widths.clear();
    for (Key &key : _keys) {
        measure(key);
        if (key.width > 0)
            ++_widths[key.width];
    }
}

void MenuColumns::measure(Key &key)
{
    const QString text = key.shortcut.toString(QKeySequence::NativeText);
    key.width = text.isEmpty() ? 0 : QFontMetrics(_font).horizontalAdvance(text);
}

void MenuColumns::count(const Key &key, int step)
{
    _checkable += key.checkable ? step : 0;
    if (key.width <= 0)
        return;
    int &keys = _widths[key.width];
    keys += step;
    // A width nobody has must go, or lastKey() would still report it: of 40 and 60, losing the
    // only 60 leaves 40.
    if (keys == 0)
        _widths.remove(key.width);
}

} // namespace varnel
