// The description of one measured event and the identity of a measured level.
#ifndef QORMathematics_QORPEVMeasureNode_h
#define QORMathematics_QORPEVMeasureNode_h

#include <cstdint>

#include "QORMathematics/QORBase.h"
#include "QORMathematics/QORUnicodeString.h"
#include "QORMathematics/QORZULPooledNew.h"

class QORZULItfName;
class QORZULCockOperation;

// Domains are recognised by address: pass these constants, not copies.
QOR_API extern const char* const QORPEVMeasureDomain_DataIO;
QOR_API extern const char* const QORPEVMeasureDomain_Command;
QOR_API extern const char* const QORPEVMeasureDomain_Feat;
QOR_API extern const char* const QORPEVMeasureDomain_Polyhedral;
QOR_API extern const char* const QORPEVMeasureDomain_GeoFactory;
QOR_API extern const char* const QORPEVMeasureDomain_Part;
QOR_API extern const char* const QORPEVMeasureDomain_Replay;
QOR_API extern const char* const QORPEVMeasureDomain_ZULGeom;
QOR_API extern const char* const QORPEVMeasureDomain_Afr;

QOR_API extern const char* const QORPEVMeasureOperation_Boot;
QOR_API extern const char* const QORPEVMeasureOperation_Tessellation;
QOR_API extern const char* const QORPEVMeasureOperation_HLRComputer;
QOR_API extern const char* const QORPEVMeasureOperation_CleanNewerUnused;
QOR_API extern const char* const QORPEVMeasureOperation_GMSave;
QOR_API extern const char* const QORPEVMeasureOperation_GMLoad;
QOR_API extern const char* const QORPEVMeasureOperation_GMCheckUp;
QOR_API extern const char* const QORPEVMeasureOperation_GMCreate;
QOR_API extern const char* const QORPEVMeasureOperation_GMClose;
QOR_API extern const char* const QORPEVMeasureOperation_GMOpGeo;
QOR_API extern const char* const QORPEVMeasureOperation_GMOpTopo;
QOR_API extern const char* const QORPEVMeasureOperation_GMOpAppli;
QOR_API extern const char* const QORPEVMeasureOperation_Update;

// Domain class of a domain pointer: 1 Command, 2 Feat, 4 GM, 8 Part, 0x20 Afr,
// 0x80 any other.
QOR_API unsigned int QORPEVMeasureDomainClass(const char* domain);

class QOR_API QORPEVMeasureNode {
 public:
  QORPEVMeasureNode() = default;
  QORPEVMeasureNode(int kind, const char* operation, const char* domain, const char* objectName,
                    void* user);
  QORPEVMeasureNode(int kind, const char* operation, const char* domain, void* user);
  QORPEVMeasureNode(const char* operation, const char* domain, void* user);
  // Copies move the name record: the source loses it.
  QORPEVMeasureNode(QORPEVMeasureNode& other);
  QORPEVMeasureNode& operator=(QORPEVMeasureNode& other);
  ~QORPEVMeasureNode();

  // The node filter of the options "include" and "exclude".
  bool IsEnable() const;
  // Innermost open start level holding a name record, or null.
  static QORPEVMeasureNode* GetWorkingTransactionalNode();

  static QORPEVMeasureNode& GetBegin();
  static QORPEVMeasureNode& GetEnd();
  static QORPEVMeasureNode& StartFactoryG8();
  static QORPEVMeasureNode& NoMoreFactoryG8();

  // Deletes the name record and clears the node (exit-time clean-up).
  void Clear();

  const char* _Operation = nullptr;
  const char* _Domain = nullptr;
  void* _User = nullptr;
  int32_t _LevelKind = 0;
  uint32_t _LevelCount = 0;
  int64_t _Level = 0;
  int32_t _Kind = 0;
  uint64_t _LevelMarks = 0;
  QORZULCockOperation* _CockOperation = nullptr;
  QORZULItfName* _Name = nullptr;
  const char* _ObjectName = nullptr;
  // Bytes of input and output declared by the measured code.
  uint64_t _Disk = 0;
};

class QOR_API QORPEVMeasureContext {
  QORZUL_DECLARE_POOLED_NEW()
 public:
  QORPEVMeasureContext() = default;
  QORPEVMeasureContext(const char* operation, const char* domain, QORZULItfName* name);
  QORPEVMeasureContext(const QORPEVMeasureContext&) = default;
  QORPEVMeasureContext& operator=(const QORPEVMeasureContext&) = default;

  void Set(const char* operation, const char* domain, QORPEVMeasureNode* node, QORZULItfName* name);
  bool operator==(const QORPEVMeasureContext& o) const;
  bool operator!=(const QORPEVMeasureContext& o) const { return !(*this == o); }

  uint32_t _ClassCode = 0;
  QORUnicodeString _Type;
  QORUnicodeString _Name;
  uint64_t _Key = 0;
  uint64_t _DepthSum = 0;
  uint64_t _DepthCount = 0;
  uint64_t _MinimalHistory = 0;
};

// Order of the variable-node texts: -1, 0, 1; a null text raises the
// null-pointer error.
QOR_API int QORPEVCompareTexts(const char* a, const char* b);

#endif
