#pragma once
// A small directory for NBSlapdFixture::Start: the service account "svc"
// (password "svc pw") that servers bind as, and one person, Ann Lee
// ("alee", password "ann pw", with a mail address).

inline constexpr char kNBSlapdServiceAndAnnLee[] = R"ldif(dn: uid=svc,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Service
sn: Account
uid: svc
userPassword: svc pw

dn: uid=alee,ou=people,dc=nimbra,dc=test
objectClass: inetOrgPerson
cn: Ann Lee
sn: Lee
givenName: Ann
uid: alee
mail: ann@nimbra.test
userPassword: ann pw
)ldif";
