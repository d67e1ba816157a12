// Random identifiers of the system services.
#ifndef QOR_platform_hostsys_QORSysUuid_h
#define QOR_platform_hostsys_QORSysUuid_h

// Fills 16 bytes with a random (version 4) UUID from the kernel's random
// source. 0 on success, -1 when no random bytes could be had (uuid zeroed).
int getuuid(unsigned char uuid[16]);

#endif
