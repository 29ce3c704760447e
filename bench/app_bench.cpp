// One step of typed output in the real output pane: the character appended to the memo and the
// pane repainted at once, on a pane that already holds 0 to 2 MB of text. The step should cost
// about the same however long the pane is; compare the rows of one run with each other.
// Runs offscreen unless a platform is chosen.
#include "app/qtmemo.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <string>

namespace {

void BM_TypeCharacter(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(850, 520);
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    edit.show();
    QCoreApplication::processEvents();
    QtMemo memo(&edit);
    std::string pane;
    while (pane.size() < static_cast<size_t>(state.range(0)))
        pane += "A line of an earlier answer, as the pane holds it after a long talk.\r\n";
    memo.setText(pane);
    memo.setCaretPosition(0);
    const std::string remark = "Nice weather for a chat, is it not? ";
    size_t i = 0;
    for (auto _ : state) {
        memo.appendText(std::string_view(&remark[i++ % remark.size()], 1));
        memo.refresh();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeCharacter)->Arg(0)->Arg(100 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

// For scale: the same step done by replacing the widget's whole text, as a plain memo would.
void BM_TypeCharacterByReplacingTheText(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(850, 520);
    edit.show();
    QCoreApplication::processEvents();
    QString pane;
    while (pane.size() < state.range(0))
        pane += QStringLiteral(
            "A line of an earlier answer, as the pane holds it after a long talk.\n");
    for (auto _ : state) {
        pane += QLatin1Char('x');
        edit.setPlainText(pane);
        edit.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeCharacterByReplacingTheText)->Arg(100 << 10)->Unit(benchmark::kMicrosecond);

} // namespace
