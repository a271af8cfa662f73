#pragma once

#include <QString>

// Putting a new bundle in place of the installed one. Beside `installed` (say
// /opt/Tiklo.app) only hidden folders of two exact forms are ever made:
// ".Tiklo.app.new-XXXXXX" (the new bundle on its way in, or after the exchange the
// old one on its way out) and ".Tiklo.app.old-XXXXXX" (the old bundle moved aside
// where the file system can't exchange two folders), X being letters and digits.
namespace BundleSwap {

// Puts the folder `replacement` (anywhere, even on another file system) in place of
// the folder `installed`: moves (or copies, across file systems) it beside
// `installed`, exchanges the two in one step, then removes the old bundle. Where the
// file system has no exchange, the old bundle is first moved aside, which leaves
// `installed` missing for a moment (`recover` handles a kill in that moment). The
// replacement is used up either way. An empty string on success, else one sentence
// naming the path and the reason; then `installed` is as it was.
QString replace(const QString& installed, const QString& replacement);

// For the start of the app: removes what a killed `replace` left beside
// `installed`, and when `installed` is missing while a complete old bundle was left
// aside, puts that back first. Nothing else in the folder is touched.
void recover(const QString& installed);

// Whether a new entry can be made in the folder holding `installed`.
bool parentWritable(const QString& installed);

// For tests only.
enum class Step {
    copying,    // a file of the replacement was copied across file systems
    staged,     // the replacement is complete beside `installed`
    exchanged,  // the new bundle is at `installed`, the old one at the hidden name
    movedAside, // without exchange: `installed` was moved aside, nothing is at its path
};
// Called at each step of `replace` (with nullptr, nothing is called).
void setStepHookForTesting(void (*hook)(Step));
// false makes `replace` act as on a file system that can't exchange two folders.
void setExchangeSupportedForTesting(bool supported);

} // namespace BundleSwap
