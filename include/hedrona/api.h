// Markers of the public interface, used by every public header.
//
// Ownership of each pointer argument and result is written in the
// declaration:
//   HD_GIVE  the result is new; the caller releases it with the record's
//            release function (or free, where the comment says so).
//   HD_TAKE  the argument is consumed: the function releases it or makes it
//            part of its result, and the caller must not use it afterwards.
//   HD_KEEP  the argument is borrowed: it stays the caller's, and is left as
//            it was except where the comment says that it is used as working
//            storage, overwritten, or completed in place.
// HD_GIVE on an out-argument (Matrix **H) means that the pointer stored
// through it is new. A result that can be one of the arguments itself (a
// domain simplified in no context, say) is still marked HD_GIVE, and its
// comment names the case: the caller then holds one record, not two.
// They expand to nothing; they are read by people (and could be by tools).
//
// HEDRONA_API_BEGIN / HEDRONA_API_END enclose the declarations of the
// documented interface: those symbols are exported from a shared build of
// the library, everything else is hidden.
#ifndef HEDRONA_API_H
#define HEDRONA_API_H

#define HD_GIVE
#define HD_TAKE
#define HD_KEEP

#if defined(__GNUC__)
#define HEDRONA_API_BEGIN _Pragma("GCC visibility push(default)")
#define HEDRONA_API_END _Pragma("GCC visibility pop")
#else
#define HEDRONA_API_BEGIN
#define HEDRONA_API_END
#endif

#endif
