#include "varnel/widgets/scrivane/extensions/codedecorator.h"

#include "varnel/gui/rowtextlayout.h"
#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

CodeDecorator::CodeDecorator(QScrivane *editor)
    : QCodeExtension(editor)
    , _pacemeter(std::make_shared<Pacemeter>())
{ }

CodeDecorator::~CodeDecorator()
{
    // Deleted directly, it takes its drawing with it, as when uninstalled. One already
    // uninstalled took it then (another decorator may draw now); while its editor is
    // torn down, nothing is drawn any more.
    if (QScrivane *editor = this->editor(); editor && editor->extensions().contains(this))
        CodeDecorator::deactivate();
}

void CodeDecorator::setDecorations(const QDecorationType &type, const QList<QTextDecoration> &decorations)
{
    auto it = std::find_if(_decorations.begin(), _decorations.end(),
                           [&type](const auto &entry) { return entry.first == type; });
    if (it != _decorations.end())
        it->second = decorations;
    else
        _decorations.append({type, decorations});
    decorate();
}

void CodeDecorator::unsetDecorations(const QDecorationType &type)
{
    const qsizetype removed
        = _decorations.removeIf([&type](const auto &entry) { return entry.first == type; });
    if (removed)
        decorate();
}

QList<QTextDecoration> CodeDecorator::decorations(const QDecorationType &type) const
{
    for (const auto &[key, decorations] : _decorations) {
        if (key == type)
            return decorations;
    }
    return {};
}

QList<QDecorationType> CodeDecorator::decorationTypes() const
{
    QList<QDecorationType> types;
    for (const auto &entry : _decorations)
        types.append(entry.first);
    return types;
}

void CodeDecorator::setPerfTracing(bool enable)
{
    _perfTracing = enable;
}

bool CodeDecorator::isPerfTracing() const
{
    return _perfTracing;
}

PacemeterPtr CodeDecorator::pacemeter() const
{
    return _pacemeter;
}

void CodeDecorator::deactivate()
{
    _decorations.clear();
    decorate();
}

void CodeDecorator::decorate()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    qsizetype count = 0;
    for (const auto &entry : std::as_const(_decorations))
        count += entry.second.size();
    if (_perfTracing)
        _pacemeter->begin(QStringLiteral("editor.decorate"), QVariant::fromValue(int(count)));
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(count);
    const QTextDocument *document = editor->QPlainTextEdit::document();
    for (const auto &entry : std::as_const(_decorations)) {
        for (const QTextDecoration &decoration : entry.second) {
            // A decoration of another document would mark the wrong text here.
            if (decoration.cursor.isNull() || decoration.cursor.document() != document)
                continue;
            selections.append({decoration.cursor, decoration.format});
        }
    }
    {
        // Qt measures each changed selection to repaint it, laying out its rows.
        // Rows out of view need no repaint; those in view are measured as ever.
        const auto [first, end] = editor->_rowsInView();
        const RowTextLayout::Unmeasured unmeasured(document, first, end);
        editor->setExtraSelections(selections);
    }
    if (_perfTracing)
        _pacemeter->end(QStringLiteral("editor.decorate"), QVariant::fromValue(int(count)));
}

} // namespace varnel
