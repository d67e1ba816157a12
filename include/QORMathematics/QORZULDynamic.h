// Late binding of optional entry points: a companion library and entry point
// found by name at run time; a missing one switches its feature off.
#ifndef QORMathematics_QORZULDynamic_h
#define QORMathematics_QORZULDynamic_h

#include <cstdint>

#include "QORMathematics/QORBase.h"

class QORListValQORBaseUnknown_var;

// A late-bound entry point: names and the address once found or declared.
struct QORZULWhereFct {
  const char* _LibraryName;
  const char* _EntryName;
  void* _Address;
};

class QOR_API QORZULDynamic {
 public:
  // The cached address, or a lookup; a null result is not cached.
  static void* Load(QORZULWhereFct& record);
  // Plugs in an address without a lookup; true when the record has one.
  static int16_t Declare(QORZULWhereFct& record, void* address);

  // Used by this library.
  static QORZULWhereFct DebugMath;     // debug companion: installs QORMathDebug
  static QORZULWhereFct DebugJQT;      // test support: installs QORMathJQT
  static QORZULWhereFct QORCX_MEMORY;  // test support: start of the memory session
  // Kept for the other libraries of the product.
  static QORZULWhereFct DebugEvents, DebugUI, DebugUIDialogs, PartLoading, ProductLoading, ReplayRecord,
      ReplayPlay, TopologyDebug, TopologyCheck, GeometryCleaner, GeometryControl, GeometryCleanerFactory,
      GeometryControlFactory, MeshFitting, MeshRefinement, MeshFittingFactory, MeshRefinementFactory,
      DebugVisu, DebugTrace, DebugStreams, DebugJournal, OperatorCheck, OperatorReplay, ScaleDebug,
      MultiProcess;
};

// An uncached lookup; null when either name is null or the entry is absent.
QOR_API void* QORZULDynamicFunction(const char* library, const char* entry);

// The one service the geometric-objects library offers through an installed
// bridge object.
class QOR_API QORZULGeometricObjectsBridge {
 public:
  QORZULGeometricObjectsBridge() = default;
  virtual ~QORZULGeometricObjectsBridge();
  virtual HRESULT CleanGenericData(QORListValQORBaseUnknown_var& first, QORListValQORBaseUnknown_var& second) = 0;

  // E_FAIL without an installed bridge, else the bridge's answer.
  static HRESULT QORZULQORechExt_CleanGenericData(QORListValQORBaseUnknown_var& first,
                                                 QORListValQORBaseUnknown_var& second);

  static QORZULGeometricObjectsBridge* _pGeometricObjectsBridge;

 private:
  // Looks up and runs the bridge installer once per process.
  static void Init();
};

// Libraries of the product that declare themselves loaded.
enum QORZULLibraryName {
  QORZULLib_Unknown = 0,
  QORZULLib_Mathematics = 1,  // declared from the start
  QORZULLib_GeometricObjects, QORZULLib_Topology, QORZULLib_TopologyOperators, QORZULLib_Geometry,
  QORZULLib_GeometryOperators, QORZULLib_Curves, QORZULLib_Surfaces, QORZULLib_Intersection,
  QORZULLib_Projection, QORZULLib_Offset, QORZULLib_Fillet, QORZULLib_Draft, QORZULLib_Shell,
  QORZULLib_Boolean, QORZULLib_Sweep, QORZULLib_Loft, QORZULLib_Extrude, QORZULLib_Revolve,
  QORZULLib_Healing, QORZULLib_Cleaner, QORZULLib_Control, QORZULLib_Mesh, QORZULLib_MeshFitting,
  QORZULLib_MeshRefinement, QORZULLib_Tessellation, QORZULLib_Visualisation, QORZULLib_Streams,
  QORZULLib_Attributes, QORZULLib_Journal, QORZULLib_Replay, QORZULLib_Events, QORZULLib_UserInterface,
  QORZULLib_Parts, QORZULLib_Products, QORZULLib_Assembly, QORZULLib_Drawing, QORZULLib_Analysis,
  QORZULLib_Measure, QORZULLib_Similarity, QORZULLib_Graphs, QORZULLib_Wavelet, QORZULLib_LinearAlgebra,
  QORZULLib_Parallel, QORZULLib_MultiProcess, QORZULLib_TestSupport, QORZULLib_Debug, QORZULLib_DebugUI,
  QORZULLib_Import, QORZULLib_Export, QORZULLib_Translators, QORZULLib_Licensing, QORZULLib_Settings,
  QORZULLib_Resources, QORZULLib_Extensions,
  QORZULLib_Count  // 56
};

// Sets the library's bit (values 64 and above are ignored); returns 1.
QOR_API int QORZULDeclareLibraryLoading(int library);
// The library's bit; true for values of 64 and above (and below 0).
QOR_API bool QORZULIsLibraryLoaded(int library);
QOR_API void QORZULSummaryOfLibraryLoaded(int* count, int* firstDeclarations, int* repeatedDeclarations);

#endif
