#pragma once

// What this process holds, read from /proc, for the tests and benchmarks
// that check a device's comings and goings leave nothing behind.

// Whether umockdev's own descriptors count: it keeps a terminal master and
// the socket its ioctls are answered on for every node it ever emulated,
// and cannot give them back.
enum class UmockdevFds { Counted, LeftOut };

// The entries of /proc/self/fd: the open descriptors (the one reading the
// list among them) and its "." and "..", two too many that do no harm,
// since a count is only ever compared with another.
int openFds(UmockdevFds umockdev = UmockdevFds::Counted);

// The descriptors of this process open on the file at path (symbolic links
// followed): how many times the process has a device node open.
int openFdsOn(const char *path);

// Resident memory in kB, or -1 when /proc does not say.
long rssKb();
