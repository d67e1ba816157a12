// History of working objects in the object-model core. A history key is a
// shared handle on a record that identifies a working object (by host
// object, by raw address and value, or by value), kept in one process-wide
// table so that every caller asking for the same object gets the same
// record. A record may carry an extension attribute made by the stream
// service, which another library supplies at run time. Keys and the table
// are used by one thread at a time.
#ifndef QORMathematics_QORDUFHistory_h
#define QORMathematics_QORDUFHistory_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORBaseUnknown;
class QORechAttribute;
class QORechSetOfChar;
class QORUnicodeString;

// A history record. The table holds one reference and every key one more.
struct QOR_API QORDUFHistoryKey {
  QORZUL_DECLARE_POOLED_NEW()

  QORechAttribute* _Extension = nullptr;  // made and ended by the stream service
  uint64_t _Kind = 0;                     // 16, 32 or 64
  uint64_t _Value = 0;
  QORBaseUnknown* _HostObject = nullptr;  // one reference
  void* _Address = nullptr;
  int64_t _Hash = 0;
  int32_t _UseCount = 0;
};

class QOR_API QORDUFHistory {
 public:
  class QOR_API Management {
   public:
    // The activation mask; the measurement sets 0x1 when it is activated.
    static uint64_t _Mask;
    static uint64_t AddActivation(uint64_t bits) { return _Mask |= bits; }
    static uint64_t ResetActivation(uint64_t bits) { return _Mask &= ~bits; }
    static uint64_t IsActive(uint64_t bits) { return _Mask & bits; }
    // Drops the table's hold on every record and destroys the table.
    static void EndOfLifeCycle();
    // Records in the table (0 without one).
    static int GetRecordCount();
  };

  class QOR_API Key {
   public:
    Key() noexcept = default;
    Key(const Key& o) noexcept;
    Key& operator=(const Key& o);
    ~Key();

    // Careful: true when the key HAS a record, false for an empty key.
    unsigned char IsNull() const { return _Record ? 1 : 0; }
    QORDUFHistoryKey* GetRecord() const { return _Record; }

    // The key of a host object (not null).
    static void FindOrCreate(QORBaseUnknown* hostObject, Key& key);
    // The key of an address and a value: kind 16 (address and value; the
    // address must not be null), 32 (by value, not 0) or 64 (as 32, and the
    // address is a host object that the record holds).
    static void FindOrCreate(void* address, uint64_t kind, uint64_t value, Key& key);
    // The record's extension attribute, made by the stream service for the
    // name when there is none yet; null for an empty key.
    void FindOrCreate(const QORUnicodeString& name, QORechAttribute*& attribute);
    // Ends the record's extension attribute.
    void EndOfExtensions();
    // The working object is gone: kind 32 forgets the address, kind 64
    // releases the host object; other kinds raise the null-pointer error.
    void EndOfWorkingObject();

   private:
    explicit Key(QORDUFHistoryKey* record) noexcept;
    void Assign(QORDUFHistoryKey* record);
    QORDUFHistoryKey* _Record = nullptr;
  };
};

// The stream service of the geometric-objects library, found once by late
// binding and kept.
class QOR_API QORDUF_STREAM {
 public:
  virtual ~QORDUF_STREAM() = default;
  // True while streaming is active.
  virtual unsigned char IsStreamingActive() = 0;
  // Operations of the service's library that the kernel does not call.
  virtual HRESULT ServiceOperation3(void* arguments) = 0;
  virtual HRESULT ServiceOperation4(void* arguments) = 0;
  virtual HRESULT ServiceOperation5(void* arguments) = 0;
  virtual HRESULT ServiceOperation6(void* arguments) = 0;
  virtual HRESULT ServiceOperation7(void* arguments) = 0;
  // mode 1 makes the record's extension attribute for the name; -1 ends it.
  virtual HRESULT ManageExtension(int mode, const QORUnicodeString& name, QORDUFHistoryKey* record) = 0;

  // The services object, or null without the geometric-objects library.
  static QORDUF_STREAM* GetServices();
  // The services when streaming is active, or with alsoUnderTest while the
  // test support journals; else null.
  static QORDUF_STREAM* IsActive(unsigned char alsoUnderTest);
  // Appends the buffer to the measurement's history file.
  static void FillFile(const QORechSetOfChar& buffer);

 protected:
  QORDUF_STREAM() = default;

 private:
  static QORDUF_STREAM* ForwardServices();
};

#endif
