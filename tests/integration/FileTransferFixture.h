#pragma once
// The fixture of the file transfer tests: the editor against the simulator, a folder of its
// own for the files, and what the preset file and report tests share.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "dialogs/TfmProcess.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <vector>

class FileTransferTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    // The operations whose later steps still wait in a chain (a store, a unit download or
    // upload, a preset file streamed online).
    std::vector<UnfinishedOperation> pendingOperations() {
        return editor().session().exchange().UnfinishedOperations();
    }

    // No multi-step state is left for the next connection.
    void expectNoPendingChain() {
        EXPECT_FALSE(fmProcess->isVisible());
        EXPECT_TRUE(pendingOperations().empty());
        EXPECT_FALSE(editor().session().commands().IsBulkUpdate());
        EXPECT_FALSE(editor().tmUpload->isActive());
        EXPECT_FALSE(editor().tmProcessShow->isActive());
        EXPECT_TRUE(editor().isEnabled());
    }

    QTemporaryDir dir_;
};

// The progress window of a preset file runs modally, as in the program: a loop of its own
// inside the open, which returns when the window closes (the stream's end or the link's).
// Dialogs run from inside it are shown as before.
inline void progressRunsModally(RecordingEnvironment& env) {
    env.modal = RecordingEnvironment::Modal::Script;
    env.script = [&env](QDialog& dialog) {
        env.modal = RecordingEnvironment::Modal::Show;
        if (&dialog != fmProcess || !dialog.isVisible()) return;
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

// The report's lines after "Link Broken".
inline QString linkBrokenReport() {
    return fmNetwork->lblScan->text().section('\n', 1);
}
