#include "varnel/widgets/scrivane/scrivane.h"

namespace varnel {

void QScrivane::setPerfTracing(bool enable)
{
    if (enable == _perfTracing)
        return;
    _perfTracing = enable;
    QTextDocumentEx *document = this->document();
    QGlossmarkInterface *glossmark = document->glossmark();
    auto *decorator = dynamic_cast<CodeDecorator *>(extension(CodeDecorator::A_NAME));

    // A display whose tracer is missing (no highlighter attached, no decorator
    // installed) is left out; the others switch all the same.
    if (enable) {
        connect(document, &QTextDocumentEx::textEditChanged, this, &QScrivane::_onPerfTextEditChanged);
        if (glossmark) {
            glossmark->setPerfTracing(true);
            _highlightPerfHud->setPacemeter(glossmark->pacemeter());
            _highlightPerfHud->start();
            _highlightPerfHud->show();
        } else {
            _highlightPerfHud->hide();
        }
        _editPerfHud->start();
        _editPerfHud->show();
        if (decorator) {
            decorator->setPerfTracing(true);
            _decoratePerfHud->setPacemeter(decorator->pacemeter());
            _decoratePerfHud->start();
            _decoratePerfHud->show();
        } else {
            _decoratePerfHud->hide();
        }
        _perfHudsPane->show();
    } else {
        // setDocument() switches tracing off first, so the connection is always on
        // the current document.
        disconnect(document, &QTextDocumentEx::textEditChanged, this, &QScrivane::_onPerfTextEditChanged);
        if (glossmark)
            glossmark->setPerfTracing(false);
        _highlightPerfHud->stop();
        _highlightPerfHud->hide();
        _editPerfHud->stop();
        _editPerfHud->hide();
        if (decorator)
            decorator->setPerfTracing(false);
        _decoratePerfHud->stop();
        _decoratePerfHud->hide();
        _perfHudsPane->hide();
    }
}

bool QScrivane::isPerfTracing() const
{
    return _perfTracing;
}

void QScrivane::_onPerfTextEditChanged(const QTextEditChange &change)
{
    if (_perfTracing)
        _pacemeter->end(QStringLiteral("editor.edit"), QVariant::fromValue(change));
}

void QScrivane::_adjustPerHudsGeometry()
{
    if (!_perfTracing)
        return;
    const QPoint corner = viewport()->geometry().topRight();
    _perfHudsPane->adjustSize();
    // By the pane's own width: a hidden display may have any width.
    _perfHudsPane->move(corner.x() - _perfHudsPane->width() - 10, corner.y() + 10);
}

} // namespace varnel
