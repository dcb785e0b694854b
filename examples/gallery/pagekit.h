#pragma once

#include <QString>

class QLabel;

namespace varnel {
class QGadgetkey;
}

// Pieces that several gallery pages share.

/// A label that the pages' style sheets select as a heading (role "heading").
QLabel *pageHeading(const QString &text);

/// A checkable text button that switches between the light and the dark theme and
/// shows the theme in use, however it was switched.
varnel::QGadgetkey *darkThemeToggle();
