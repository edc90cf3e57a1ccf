#pragma once
// The router's texts: SSDP answers, the UPnP description, URLs and SOAP envelopes. Pure
// functions; what a router sent is never trusted to be terminated or short.
#include <stddef.h>
#include <stdint.h>

// The search targets of the SSDP search, in order; the first five name a gateway.
extern const char* const NAT_SEARCH_TARGETS[6];
// The connection services, in the order they are looked for.
extern const char* const NAT_SERVICES[3];

// 1 when the answer (n bytes) names one of the first five search targets.
int nat_ssdp_names_gateway(const char* answer, size_t n);
// The value of the answer's first "LOCATION:" line (any case), after leading blanks, up to the
// line's end, at most size - 1 characters: 1 when there is one.
int nat_ssdp_location(const char* answer, size_t n, char* out, size_t size);

// Splits an "http://host[:port][/path]" URL: host (at most 127 characters), port (80 when none)
// and path ("/" when none, at most 511). 1 when it could be split.
int nat_url_split(const char* url, char* host, size_t host_size, int* port, char* path, size_t path_size);

// The connection service of a description, starting with service first_index (0 to 2): the
// first whose type occurs and is followed by "<controlURL>" and "</controlURL>". Its index, the
// service type and the control URL (an absolute one as it stands; else the description URL's
// scheme, host and port, a '/' unless the path has one, and the path), or -1.
int nat_find_control_url(const char* description, int first_index, const char* description_url, char* url,
                         size_t url_size, char* service, size_t service_size);

// The SOAP body of an action of a service around its arguments; its length, -1 when it does
// not fit.
int nat_soap_body(const char* action, const char* service, const char* arguments, char* out, size_t size);
// The text between "<tag>" and "</tag>" (the start tag first, the end tag after it), at most
// size - 1 characters: 1 when both were found.
int nat_xml_text(const char* text, const char* tag, char* out, size_t size);

// IPv4 addresses (host order): the provider's shared range 100.64.0.0/10, and the home
// network ranges 10/8, 172.16/12 and 192.168/16.
int nat_in_shared_range(uint32_t address);
int nat_in_home_range(uint32_t address);
// A dotted IPv4 address: 1 and the address in host order.
int nat_parse_ipv4(const char* text, uint32_t* address);
