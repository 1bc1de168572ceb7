// Every form CreateForms hands services, a model or a sink takes them as required arguments:
// a form built with any of them left out does not compile, so none can fall back to a
// do-nothing default unnoticed.
#include "device/CommandSink.h"
#include "device/LUnitControl.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmChannelName.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmHidData.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmLockPassWord.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmMatrix.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "editors/eq/TfmPeqRst.h"
#include "services/DialogServices.h"
#include "services/EditorServices.h"
#include "services/ScanOwner.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// True when Form can be built from the first sizeof...(I) types of Args, in order and with nothing
// after them. With I = 0, 1 and Args = tuple<Ds, Sink>, it asks whether Form(DialogServices&,
// CommandSink&) compiles.
template <class Form, class Args, std::size_t... I>
constexpr bool constructibleFromFirst(std::index_sequence<I...>) {
    return std::is_constructible_v<Form, std::tuple_element_t<I, Args>...>;
}

// Form is built from Needs (and its parent), and from no shorter run of them.
template <class Form, class... Needs> constexpr bool needsAll() {
    using Args = std::tuple<Needs...>;
    // The lambda's own pack K runs over 0 … N-1 for N needs, so every strictly shorter prefix is
    // tried, including the empty one. For TfmExit those are () and (Ds), and both must fail.
    const bool shorterRefused = []<std::size_t... K>(std::index_sequence<K...>) {
        return (!constructibleFromFirst<Form, Args>(std::make_index_sequence<K>{}) && ...);
    }
    (std::make_index_sequence<sizeof...(Needs)>{});
    // The full run is tried only with the QWidget* parent after it, and a parent-only constructor
    // must not exist. Shorter runs are tried without a parent.
    return std::is_constructible_v<Form, Needs..., QWidget*> && shorterRefused &&
           !std::is_constructible_v<Form, QWidget*>;
}

using Ds = DialogServices&;
using Es = EditorServices&;
using Model = LUnitControl&;
using Sink = CommandSink&;

// The aliases are lvalue-reference types, so each check asks whether lvalues of the service, model
// or sink types are accepted at that position.
static_assert(needsAll<TfmHidData, Ds>());
static_assert(needsAll<TfmChNameList, Ds>());
static_assert(needsAll<TfmChannelName, Ds>());
static_assert(needsAll<TfmNetworkSetup, Ds>());
static_assert(needsAll<TfmProcess, Ds>());
static_assert(needsAll<TfmInformation, Ds>());
static_assert(needsAll<TfmRecallPreset, Ds>());
static_assert(needsAll<TfmStorePreset, Ds>());
static_assert(needsAll<TfmStoreName, Ds>());
static_assert(needsAll<TfmExit, Ds, Sink>());
static_assert(needsAll<TfmLockPassWord, Ds, Sink>());
static_assert(needsAll<TfmLockSetup, Ds, Sink>());
// Positions are checked one by one: TfmTest must take the model first, then the dialog services,
// then the sink.
static_assert(needsAll<TfmTest, Model, Ds, Sink>());
static_assert(needsAll<TfmNetwork, ScanOwner&, const Translator&>());
static_assert(needsAll<TfmCopy, Es>());
static_assert(needsAll<TfmPeqRst, Es>());
static_assert(needsAll<TfmInDelay, Model, Es>());
static_assert(needsAll<TfmOutDelay, Model, Es>());
static_assert(needsAll<TfmLinkSel, Model, Es>());
static_assert(needsAll<TfmMatrix, Model, Es>());
static_assert(needsAll<TfmGateInA, Model, Es>() && needsAll<TfmGateInB, Model, Es>());
static_assert(needsAll<TfmCompOut1, Model, Es>() && needsAll<TfmCompOut6, Model, Es>());
// Each of these last three checks covers two named forms only. In this one the sink sits between
// the model and the editor services, unlike the other editor forms above.
static_assert(needsAll<TfmPeqInA, Model, Sink, Es>() && needsAll<TfmPeqOut6, Model, Sink, Es>());

} // namespace
