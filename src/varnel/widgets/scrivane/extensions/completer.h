#pragma once

// The code completion: the proposals, their list model, the filter that ranks them
// by the typed word, the pop-over that lists them, its dismiss filter, and the
// editor extension that asks the host for them and inserts the chosen one.
#include "varnel/widgets/scrivane/extensions/completerdismissfilter.h"
#include "varnel/widgets/scrivane/extensions/completerextension.h"
#include "varnel/widgets/scrivane/extensions/completerpopover.h"
#include "varnel/widgets/scrivane/extensions/completionfilterproxymodel.h"
#include "varnel/widgets/scrivane/extensions/completionitem.h"
#include "varnel/widgets/scrivane/extensions/completionlistmodel.h"
