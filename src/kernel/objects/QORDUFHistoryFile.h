// What the history service needs of the measurement and the test support.
#ifndef QOR_kernel_objects_QORDUFHistoryFile_h
#define QOR_kernel_objects_QORDUFHistoryFile_h

class QORUnicodeString;
class QORechSetOfChar;

namespace qor::kernel {

// The history file's name when the measurement exists, is active, follows
// history and may write it; false otherwise.
bool HistoryFileName(QORUnicodeString& name);
// With the measurement's hook option: the product's stream hook stored in
// the measurement.
void InstallStreamHook();
// True when the test-support object journals (IsJournalingActivated(8)).
bool TestSupportJournals();
// Opens path ("wb" on the first write of the process, then "ab"), writes the
// buffer and closes it; false when it cannot be opened.
bool AppendHistoryFile(const char* path, const QORechSetOfChar& buffer);

}  // namespace qor::kernel

#endif
