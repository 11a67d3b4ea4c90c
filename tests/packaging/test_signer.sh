# A throwaway signer for the signing tests, made with openssl. Source this file.

# make_test_signer DIR [CRL_URL]: in DIR, a certificate authority (ca.pem), a code-signing
# certificate it issued to "Throwaway test publisher" with its key (publisher.p12), the
# key's password (password) and a time-stamping certificate (tsa.pem, tsa.key). With
# CRL_URL the publisher's certificate names that address for its revocation list.
make_test_signer() {
    local dir=$1 crl_url=${2:-}
    mkdir -p "$dir"
    (
        cd "$dir"
        openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
            -subj "/CN=Throwaway test CA" -addext "basicConstraints=critical,CA:TRUE" \
            -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
        openssl req -newkey rsa:2048 -nodes -keyout publisher.key -out publisher.csr \
            -subj "/CN=Throwaway test publisher" 2>/dev/null
        printf 'extendedKeyUsage=codeSigning\nkeyUsage=digitalSignature\n' >extensions
        [[ -z $crl_url ]] || printf 'crlDistributionPoints=URI:%s\n' "$crl_url" >>extensions
        openssl x509 -req -in publisher.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 30 \
            -extfile extensions -out publisher.pem 2>/dev/null
        printf 'throwaway password\n' >password
        openssl pkcs12 -export -inkey publisher.key -in publisher.pem -certfile ca.pem \
            -out publisher.p12 -passout file:password
        openssl req -x509 -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.pem -days 30 \
            -subj "/CN=Throwaway test time stamps" \
            -addext "extendedKeyUsage=critical,timeStamping" 2>/dev/null
    )
}

# start_timestamp_authority DIR: a time-stamp server (timestamp_server.py) with the
# certificate make_test_signer made in DIR; sets timestamp_url to its address and
# timestamp_pid to its process, which the caller ends.
start_timestamp_authority() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/timestamp_server.py" "$1" &
    timestamp_pid=$!
    for _ in $(seq 100); do [[ -s $1/url ]] && break; sleep 0.1; done
    timestamp_url=$(cat "$1/url")
}
