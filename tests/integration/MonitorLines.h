#pragma once
// The lines the traffic monitor shows, read from its list as the user sees them.
#include "dialogs/TfmHidData.h"
#include "dialogs/TrafficLineView.h"

#include <QAbstractItemModel>
#include <QStringList>

// Every monitor line that starts with prefix ("COM W ", "USB W ", ...), oldest first.
inline QStringList monitorLines(const char* prefix) {
    QStringList out;
    const QAbstractItemModel* model = fmHidData->hbHidData->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString line = model->index(i, 0).data().toString();
        if (line.startsWith(prefix)) out << line;
    }
    return out;
}
