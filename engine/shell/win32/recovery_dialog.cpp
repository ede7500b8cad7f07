// The start-up list of recovery files: one line per file (its file, when it was written, the
// size of the change) in a list box, with Recover, Discard and Later.
#include "engine/shell/win32/recovery_dialog.h"

#include <ctime>
#include <string>
#include <vector>

#include "engine/shell/recovery.h"

namespace kov::shell::win32 {
namespace {

struct DialogState
{
    std::vector<OrphanSummary> orphans;
    int recovered = 0;
};

// "file <tab> written <tab> change <tab> folder" for one orphan.
std::string ListLine(const OrphanSummary& orphan)
{
    if (!orphan.problem.empty()) {
        return orphan.path + "\t\tcannot be recovered: " + orphan.problem;
    }
    char when[32] = "";
    const std::time_t t = static_cast<std::time_t>(orphan.writtenAt);
    if (const std::tm* local = std::localtime(&t)) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
    }
    const std::string lines = orphan.changedLines == 1
                                  ? std::string("1 line")
                                  : std::to_string(orphan.changedLines) + " lines";
    const std::size_t slash = orphan.shownName.find_last_of("\\/");
    const std::string file =
        slash == std::string::npos ? orphan.shownName : orphan.shownName.substr(slash + 1);
    const std::string folder =
        slash == std::string::npos ? std::string() : orphan.shownName.substr(0, slash);
    return file + "\t" + when + "\t" + lines + ", " + std::to_string((orphan.bytes + 1023) / 1024) +
           " KB\t" + folder;
}

void FillList(HWND dialog, const DialogState& state)
{
    const HWND list = GetDlgItem(dialog, kRecoveryList);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const OrphanSummary& orphan : state.orphans) {
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ListLine(orphan).c_str()));
    }
    // Everything is chosen at first: Recover takes all back.
    SendMessageA(list, LB_SELITEMRANGEEX, 0, static_cast<LPARAM>(state.orphans.size()) - 1);
}

// Recovers or discards the chosen files and takes them off the list; the box closes when the
// list is empty.
void ActOnChosen(HWND dialog, DialogState& state, bool recover)
{
    const HWND list = GetDlgItem(dialog, kRecoveryList);
    std::vector<OrphanSummary> left;
    for (std::size_t i = 0; i < state.orphans.size(); ++i) {
        const bool chosen = SendMessageA(list, LB_GETSEL, i, 0) > 0;
        if (!chosen) {
            left.push_back(state.orphans[i]);
            continue;
        }
        if (!recover) {
            (void)Recovery().DiscardOrphan(state.orphans[i].path);
            continue;
        }
        const RecoveryKeeper::RecoverResult result =
            Recovery().RecoverOrphan(state.orphans[i].path);
        if (result == RecoveryKeeper::RecoverResult::Recovered) {
            ++state.recovered;
        } else {
            left.push_back(state.orphans[i]);
        }
    }
    // Files that could not be recovered stay listed for Discard or Later, unchosen.
    const bool unchanged = left.size() == state.orphans.size();
    state.orphans = std::move(left);
    if (state.orphans.empty() || (recover && unchanged)) {
        EndDialog(dialog, IDOK);
        return;
    }
    FillList(dialog, state);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
}

INT_PTR CALLBACK RecoveryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        state = reinterpret_cast<DialogState*>(lParam);
        const int stops[] = {90, 170, 230};
        SendDlgItemMessageA(dialog, kRecoveryList, LB_SETTABSTOPS, 3,
                            reinterpret_cast<LPARAM>(stops));
        FillList(dialog, *state);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kRecoverButton:
        case IDOK:
            ActOnChosen(dialog, *state, true);
            return TRUE;
        case kDiscardButton:
            ActOnChosen(dialog, *state, false);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

int OfferRecovery(HINSTANCE instance, HWND owner)
{
    RecoveryKeeper& keeper = Recovery();
    if (!keeper.Enabled()) {
        return 0;
    }
    DialogState state;
    state.orphans = keeper.SummarizeOrphans();
    if (!state.orphans.empty()) {
        DialogBoxParamA(instance, kRecoveryDialog, owner, &RecoveryProc,
                        reinterpret_cast<LPARAM>(&state));
    }
    keeper.RemoveLeftovers();
    return state.recovered;
}

} // namespace kov::shell::win32

extern "C" {

// KOV_KEEPUNSAVED: the recovery files of the changed buffers stay past the clean end that
// follows, so that the next start offers them back; 1 when they were all written.
LONG WINAPI KOV_KEEPUNSAVED()
{
    return kov::shell::Recovery().KeepForNextStart() ? 1 : 0;
}

} // extern "C"
