#!/bin/sh
# Makes the online tests' certificate authority and the TLS stand-in lobby's certificate in the
# folder given: ca.pem and ca.der (trusted by the build's Wine prefix), server.pem and
# server.key for 127.0.0.2. The address is named as a DNS name as well as an IP address: the
# WinHTTP of Wine matches only DNS names.
set -eu
out=$1
mkdir -p "$out"
cd "$out"
rm -f ca.key ca.pem ca.der server.key server.csr server.pem server.ext ca.srl
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 \
    -subj "/CN=VEXA online tests CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl x509 -in ca.pem -outform DER -out ca.der
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.2" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:127.0.0.2,IP:127.0.0.2\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650 \
    -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl
