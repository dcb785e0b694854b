// Completion proposals for the completion benchmarks: identifier-like labels built
// from common parts, in snake and camel case, the same on every run.
#pragma once

#include "varnel/widgets/scrivane/extensions/completionitem.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>

namespace completionlabels {

// Builds count labels by drawing from a generator that starts at the same seed on each call, so a
// longer list begins with the labels of a shorter one. Nothing filters duplicates, so a label can
// occur twice; a count of 0 gives an empty list.
inline QList<varnel::QCodeCompletionItemPtr> labels(int count)
{
    static const QStringList parts = {
        QStringLiteral("get"),    QStringLiteral("set"),    QStringLiteral("item"),
        QStringLiteral("tree"),   QStringLiteral("value"),  QStringLiteral("count"),
        QStringLiteral("index"),  QStringLiteral("node"),   QStringLiteral("parent"),
        QStringLiteral("child"),  QStringLiteral("text"),   QStringLiteral("data"),
        QStringLiteral("list"),   QStringLiteral("model"),  QStringLiteral("view"),
        QStringLiteral("key"),    QStringLiteral("name"),   QStringLiteral("path"),
        QStringLiteral("file"),   QStringLiteral("line"),   QStringLiteral("block"),
        QStringLiteral("cursor"), QStringLiteral("range"),  QStringLiteral("token"),
        QStringLiteral("scope"),  QStringLiteral("buffer"), QStringLiteral("format"),
        QStringLiteral("update"),
    };
    QRandomGenerator random(7);
    QList<varnel::QCodeCompletionItemPtr> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The upper bound is exclusive, so a label has one to three parts.
        const int partCount = random.bounded(1, 4);
        const bool camel = random.bounded(2) == 0;
        QString label;
        for (int p = 0; p < partCount; ++p) {
            // Taken as a copy, since its first letter may change below while the static list must
            // stay as it is.
            QString part = parts.at(random.bounded(int(parts.size())));
            // The first part stays in lower case: "get" and "item" give "getItem" or "get_item".
            if (p > 0 && camel)
                part[0] = part[0].toUpper();
            else if (p > 0)
                label += u'_';
            label += part;
        }
        // About one label in three ends in a number from 0 to 99, joined without a separator, as
        // in "get_item42".
        if (random.bounded(3) == 0)
            label += QString::number(random.bounded(100));
        items << varnel::QCodeCompletionItemPtr::create(label, std::nullopt);
    }
    return items;
}

} // namespace completionlabels
