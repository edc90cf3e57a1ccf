// Adds the online tests' certificate authority (a DER file) to the machine's Root store of the
// Wine prefix it runs in, so that WinHTTP trusts the TLS stand-in lobby. Run again, it leaves
// the store as it is.
#include <windows.h>
#include <wincrypt.h>

#include <stdio.h>

#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: online_trust_ca <ca.der>\n");
        return 2;
    }
    FILE* file = fopen(argv[1], "rb");
    if (!file) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(1 << 16);
    const size_t n = fread(der.data(), 1, der.size(), file);
    fclose(file);
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                      CERT_SYSTEM_STORE_LOCAL_MACHINE | CERT_STORE_OPEN_EXISTING_FLAG, L"Root");
    if (!store) {
        fprintf(stderr, "the Root store could not be opened (error %lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), DWORD(n),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        fprintf(stderr, "the authority could not be added (error %lu)\n", error);
        return 1;
    }
    printf("the online tests' authority is trusted\n");
    return 0;
}
