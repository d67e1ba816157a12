// The product's operation data: which framework, source tree and person a
// module belongs to. This system has none of it to give.
#ifndef QOR_platform_hostsys_QOROpDataItf_h
#define QOR_platform_hostsys_QOROpDataItf_h

// Each buffer holds 64 bytes; what is not known is left as it was.
void QOROpModuleToFwTreeResp(const char* module, char framework[64], char tree[64], char responsible[64]);

#endif
