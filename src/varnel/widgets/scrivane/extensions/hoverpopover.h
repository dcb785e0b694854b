#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extensions/popoverframe.h"

#include <QString>

class QTextEdit;

namespace varnel {

/// The floating window that shows hover information as Markdown beside the code
/// editor's text. The user moves it by dragging the frame around the text and
/// resizes it by its edges and corners; it never shows, hides, places or sizes
/// itself otherwise: its users do that.
///
/// A frameless tool window that stays on top and takes no focus, so the keyboard
/// stays in the editor while it is shown.
class VARNEL_EXPORT QCodeHoverPopover : public PopoverFrame
{
    Q_OBJECT

public:
    explicit QCodeHoverPopover(QWidget *parent = nullptr);
    ~QCodeHoverPopover() override;

    /// Replaces the text shown. Qt lays Markdown out in the font it has when the text
    /// is set: a later change of font sets the same text again.
    void setMarkdown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // Internal: shared with the hover extension and tests.
    QTextEdit *_textEdit = nullptr;

private:
    // The text last set; null before any.
    QString _markdown;
};

} // namespace varnel
