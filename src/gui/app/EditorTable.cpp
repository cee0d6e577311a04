/*
 * Maps each Editor to a factory that builds that editor's window from the shared AppContext and a
 * parent widget. The table is a function-local static, built once on the first call and returned
 * by reference, so every lookup shares the same map. Each factory makes a new window owned by the
 * returned unique_ptr. An Editor not listed here has no entry, so looking it up with find gives
 * end().
 */
#include "gui/app/EditorTable.h"

#include "gui/editors/Ctcss.h"
#include "gui/editors/Options.h"
#include "gui/editors/Rxchdata.h"
#include "gui/editors/Scan.h"
#include "gui/editors/Selcall.h"
#include "gui/editors/Squelch.h"
#include "gui/engineering/EEpromEdit.h"
#include "gui/engineering/Engineering.h"
#include "gui/service/Align.h"
#include "gui/service/Engoptions.h"

namespace kav {

const std::map<Editor, EditorFactory>& editorFactories() {
    // Lambdas without captures, each returning a unique_ptr to its concrete window type, which
    // converts to EditorFactory's result.
    static const std::map<Editor, EditorFactory> factories{
        {Editor::Scan,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmScan>(ctx, parent);
         }},
        {Editor::ChannelData,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmRxChData>(ctx, parent);
         }},
        {Editor::Selcall,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmSelcall>(ctx, parent);
         }},
        {Editor::Ctcss,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmCtcss>(ctx, parent);
         }},
        {Editor::Squelch,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmSquelch>(ctx, parent);
         }},
        {Editor::Options,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmOptions>(ctx, parent);
         }},
        {Editor::Align,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TformAlign>(ctx, parent);
         }},
        {Editor::Advanced,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmEngOptions>(ctx, parent);
         }},
        {Editor::Eeprom,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmEEpromEdit>(ctx, parent);
         }},
        {Editor::Development,
         [](AppContext& ctx, QWidget* parent) {
             return std::make_unique<TfrmEngineering>(ctx, parent);
         }},
    };
    return factories;
}

} // namespace kav
