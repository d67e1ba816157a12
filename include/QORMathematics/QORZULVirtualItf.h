// Interfaces of the library's own objects. An object carries no interface
// pointer: its interfaces are small objects made on demand and chained per
// object. The first interface of an object is found through one process-wide
// table, the others hang behind it; each interface holds one reference on
// the one before it, so a chain is released from its tail. None of this is
// locked: one thread at a time.
//
// Contract: an object that has interfaces should see them released before it
// dies. A new object of the same meta class at the same address would
// otherwise find the dead object's chain.
#ifndef QORMathematics_QORZULVirtualItf_h
#define QORMathematics_QORZULVirtualItf_h

#include <cstddef>
#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORBaseUnknown.h"
#include "QORMathematics/QORZULVirtual.h"

class QORSysSimpleHashTable;
class QORZULItfInternalData;

// 1: the handled object is deleted when its last interface goes.
enum QORZULItfDestrBehavior : int { QORZULItfDestr_KeepObject = 0, QORZULItfDestr_DeleteObject = 1 };

QOR_API extern const IID IID_QORIZULVirtual;
QOR_API extern const IID IID_QORIPGMVirtual;

class QOR_API QORZULVirtualItf {
 public:
  // out receives the interface with one reference added, or null.
  virtual HRESULT QueryInterface(const IID& iid, QORZULVirtualItf** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual const QORZULItfMetaClass* GetItfMetaClass() const = 0;
  virtual ~QORZULVirtualItf();
  virtual QORZULItfInternalData& GetInternalData() = 0;

  // The object root's raw storage.
  static void* operator new(std::size_t bytes) { return QORZULVirtual::operator new(bytes); }
  static void operator delete(void* p) noexcept { QORZULVirtual::operator delete(p); }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  QORZULVirtualItf() noexcept = default;
  QORZULVirtualItf(const QORZULVirtualItf&) = delete;
  QORZULVirtualItf& operator=(const QORZULVirtualItf&) = delete;
};

class QOR_API QORIZULVirtual : public QORZULVirtualItf {};
class QOR_API QORIPGMVirtual : public QORZULVirtualItf {};

// What every interface keeps of its object and its chain.
class QOR_API QORZULItfInternalData {
 public:
  QORZULItfInternalData() noexcept = default;
  ~QORZULItfInternalData();
  QORZULItfInternalData(const QORZULItfInternalData&) = delete;
  QORZULItfInternalData& operator=(const QORZULItfInternalData&) = delete;

  // Root form: itf becomes the object's first interface, or the last of its
  // chain when the object has one already.
  void Initialize(QORZULVirtualItf* itf, QORZULVirtual& object, QORZULItfDestrBehavior behaviour);
  // Linked form: itf goes after previous, which it holds one reference on.
  void Initialize(QORZULVirtualItf* itf, QORZULVirtualItf& previous);
  HRESULT OwnerQueryInterface(QORZULVirtualItf* itf, const IID& iid, QORZULVirtualItf** out);
  // Unlinks itf; objectToDelete receives the handled object when the chain
  // ends with it.
  void Remove(QORZULVirtualItf* itf, QORZULVirtual*& objectToDelete);

  static QORZULVirtualItf* GetFirstItf(const QORZULVirtual* object);
  static const QORZULItfMetaClass* GetItfMetaClass(const QORZULVirtualMetaClass* classMetaClass, const IID& iid);
  static QORZULItfInternalData& GetInternalData(QORZULVirtualItf& itf) { return itf.GetInternalData(); }

  // A null field raises the null-pointer error.
  QORZULVirtual* GetHandledObject() const;
  const QORZULVirtualMetaClass* GetHandledObjectMetaClass() const;
  QORZULVirtualItf* GetNextItf() const { return _pNextItf; }
  QORZULVirtualItf* GetPreviousItf() const { return _pPreviousItf; }

  // Number of objects with a first interface in the table, and the word the
  // table keeps for the entry at 1 .. size (null outside): for diagnostics.
  static int GetTableSize();
  static void* GetTableWord(int index);

 protected:
  void SetPreviousItf(QORZULVirtualItf* p) { _pPreviousItf = p; }
  void SetNextItf(QORZULVirtualItf* p);
  unsigned char DeleteHObjAtEnd() const { return _DeleteHObjAtEnd; }
  void SetDeleteHObjAtEnd(int behaviour) { _DeleteHObjAtEnd = static_cast<unsigned char>(behaviour & 0xFF); }

 private:
  friend struct QORZULItfTable;
  QORZULVirtual* _pHObj = nullptr;
  const QORZULVirtualMetaClass* _pHObjMetaClass = nullptr;
  unsigned char _DeleteHObjAtEnd = 0;
  QORZULVirtualItf* _pPreviousItf = nullptr;
  QORZULVirtualItf* _pNextItf = nullptr;

  static QORSysSimpleHashTable* _pItfHTab;
  static const void* _pHObjCriteria;
};

class QOR_API QORZULItfProtectedServices {
 public:
  static QORZULVirtual* GetHandledObject(QORZULVirtualItf* itf);
  // The object's interface of that identifier with one reference for the
  // caller, made when needed; null when none can be had.
  static QORZULVirtualItf* QueryInterface(QORZULVirtual* object, const IID& iid,
                                          QORZULItfDestrBehavior behaviour);
};

// The body of the two generic interface implementations: an embedded
// internal data and a plain reference count that starts at 1.
#define QORZUL_GENERIC_ITF_IMPL(Impl, Itf)                                                  \
  class QOR_API Impl : public Itf {                                                        \
   public:                                                                                 \
    Impl(QORZULVirtual& object, QORZULItfDestrBehavior behaviour);                         \
    ~Impl() override;                                                                      \
    HRESULT QueryInterface(const IID& iid, QORZULVirtualItf** out) override;               \
    uint32_t AddRef() override;                                                            \
    uint32_t Release() override;                                                           \
    const QORZULItfMetaClass* GetItfMetaClass() const override { return _ItfMetaClass; }   \
    QORZULItfInternalData& GetInternalData() override { return _Data; }                    \
    static QORZULVirtualItf* MakeRootItf(QORZULVirtual& object, QORZULItfDestrBehavior behaviour); \
    static QORZULVirtualItf* MakeLinkedItf(QORZULVirtualItf& previous);                    \
    static QORZULItfMetaClass* Itf##_MetaClass() { return _ItfMetaClass; }                 \
    uint32_t GetRefCount() const { return _Ref; }                                          \
    /* Built at load. */                                                                   \
    static QORZULItfMetaClass* _ItfMetaClass;                                              \
                                                                                           \
   protected:                                                                              \
    explicit Impl(QORZULVirtualItf& previous);                                             \
                                                                                           \
   private:                                                                                \
    QORZULItfInternalData _Data;                                                           \
    uint32_t _Ref;                                                                         \
  };

QORZUL_GENERIC_ITF_IMPL(QORIZULVirtualImpl, QORIZULVirtual)
QORZUL_GENERIC_ITF_IMPL(QORIPGMVirtualImpl, QORIPGMVirtual)

#endif
